#include "path_choosers.h"

#include "app_context.h"
#include "main_window_ui.h"
#include "path_settings.h"

#include <QFileDialog>
#include <QLineEdit>

namespace settings {

namespace {

void chooseFolder(AppContext& ctx, FolderChooser which, QLineEdit* lineEdit, const FolderDialog& dialog) {
    const QString title = pick(folderChooserTexts(which).title, ctx.paths.chinese);
    QString chosen;
    if (dialog)
        chosen = dialog(ctx.window.ui ? ctx.window.ui->centralWidget : nullptr, title, QStringLiteral("C:/"));
    const FolderChoice choice = applyFolderChoice(ctx.paths, ctx.log, which, chosen);
    if (lineEdit)
        lineEdit->setText(choice.lineEditText);
}

} // namespace

QString systemFolderDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

bool loadPathSettingsIntoPanel(AppContext& ctx) {
    if (loadPathSettings(ctx.paths, ctx.policy, ctx.platform, ctx.log) != PathLoadResult::Ready)
        return false;
    if (ctx.window.ui) {
        ctx.window.ui->managerToolFolderEdit->setText(ctx.paths.managerToolFolder);
        ctx.window.ui->openVpnFolderEdit->setText(ctx.paths.openVpnFolder);
        ctx.window.ui->vncFolderEdit->setText(ctx.paths.vncViewerFolder);
    }
    return true;
}

void chooseManagerToolFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::ManagerTool,
                 ctx.window.ui ? ctx.window.ui->managerToolFolderEdit : nullptr, dialog);
}

void chooseManagerToolFolderAtLogin(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::ManagerToolAtLogin,
                 ctx.window.ui ? ctx.window.ui->folderPanelManagerToolEdit : nullptr, dialog);
}

void chooseOpenVpnFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::OpenVpn, ctx.window.ui ? ctx.window.ui->openVpnFolderEdit : nullptr,
                 dialog);
}

void chooseOpenVpnFolderAtLogin(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::OpenVpnAtLogin,
                 ctx.window.ui ? ctx.window.ui->folderPanelOpenVpnEdit : nullptr, dialog);
}

void chooseVncViewerFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::VncViewer, ctx.window.ui ? ctx.window.ui->vncFolderEdit : nullptr,
                 dialog);
}

} // namespace settings
