#pragma once

#include <QString>
#include <functional>

struct AppContext;
class QWidget;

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

// Handlers of the five folder buttons: three in the connection panel, two in the panel the login
// opens when the OpenVPN client is missing.
void chooseManagerToolFolder(AppContext& ctx, const FolderDialog& dialog = systemFolderDialog);
void chooseManagerToolFolderAtLogin(AppContext& ctx, const FolderDialog& dialog = systemFolderDialog);
void chooseOpenVpnFolder(AppContext& ctx, const FolderDialog& dialog = systemFolderDialog);
void chooseOpenVpnFolderAtLogin(AppContext& ctx, const FolderDialog& dialog = systemFolderDialog);
void chooseVncViewerFolder(AppContext& ctx, const FolderDialog& dialog = systemFolderDialog);

} // namespace settings
