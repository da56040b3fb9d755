/*
 * Moves the tool folders between the saved path settings and the window's path fields. At start-up
 * the loaded settings fill three fields; later a chosen folder goes through applyFolderChoice, and
 * the text that comes back is shown in the field belonging to the pressed button.
 */
#include "path_choosers.h"

#include "app_context.h"
#include "main_window_ui.h"
#include "path_settings.h"

#include <QFileDialog>
#include <QLineEdit>

namespace settings {

namespace {

QLineEdit* lineEditOf(const layout::MainWindowUi& ui, FolderChooser which) {
    switch (which) {
    case FolderChooser::ManagerTool:
        return ui.managerToolFolderEdit;
    case FolderChooser::ManagerToolAtLogin:
        return ui.folderPanelManagerToolEdit;
    case FolderChooser::OpenVpn:
        return ui.openVpnFolderEdit;
    case FolderChooser::OpenVpnAtLogin:
        return ui.folderPanelOpenVpnEdit;
    // Leaves the switch so that the return below it serves this case and also a value outside the
    // enumeration.
    case FolderChooser::VncViewer:
        break;
    }
    return ui.vncFolderEdit;
}

} // namespace

QString systemFolderDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

bool loadPathSettingsIntoPanel(AppContext& ctx) {
    // A result other than Ready returns before the fields are touched. A Ready load returns true
    // even when there is no form to fill.
    if (loadPathSettings(ctx.paths, ctx.policy, ctx.platform, ctx.log) != PathLoadResult::Ready)
        return false;
    if (ctx.window.ui) {
        ctx.window.ui->managerToolFolderEdit->setText(ctx.paths.managerToolFolder);
        ctx.window.ui->openVpnFolderEdit->setText(ctx.paths.openVpnFolder);
        ctx.window.ui->vncFolderEdit->setText(ctx.paths.vncViewerFolder);
    }
    return true;
}

void chooseFolder(SavedPathSettings& paths, AppLog& log, const layout::MainWindowUi* ui, FolderChooser which,
                  const FolderDialog& dialog) {
    const QString title = pick(folderChooserTexts(which).title, paths.chinese);
    QString chosen;
    // An empty function leaves the choice empty, which is the same answer a cancelled dialog
    // gives.
    if (dialog)
        chosen = dialog(ui ? ui->centralWidget : nullptr, title, QStringLiteral("C:/"));
    const FolderChoice choice = applyFolderChoice(paths, log, which, chosen);
    if (QLineEdit* lineEdit = ui ? lineEditOf(*ui, which) : nullptr)
        lineEdit->setText(choice.lineEditText);
}

} // namespace settings
