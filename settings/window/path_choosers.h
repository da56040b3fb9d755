#pragma once

#include "path_settings.h"

#include <QString>
#include <functional>

class AppLog;
class QWidget;
struct AppContext;
struct SavedPathSettings;
namespace layout {
class MainWindowUi;
}

namespace settings {

// The folder dialog, replaceable so that tests can answer it: given the parent, the title and the
// start folder, it returns the chosen folder or empty text when cancelled.
using FolderDialog =
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)>;

// The platform's modal dialog for choosing an existing folder.
QString systemFolderDialog(QWidget* parent, const QString& title, const QString& startFolder);

// The start-up load of the tool folders and the language: true when the OpenVPN root is usable and
// the connection panel's three path fields were filled.
bool loadPathSettingsIntoPanel(AppContext& ctx);

// Handler of the five folder buttons (three in the connection panel, two in the panel the login
// opens when the OpenVPN client is missing): asks for a folder through `dialog`, keeps and saves it
// when it holds its tool, and shows the outcome in the chooser's line edit.
void chooseFolder(SavedPathSettings& paths, AppLog& log, const layout::MainWindowUi* ui, FolderChooser which,
                  const FolderDialog& dialog = systemFolderDialog);

} // namespace settings
