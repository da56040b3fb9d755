/*
 * Connects the folder buttons and the start-up load to the path settings. The five button handlers
 * differ only in the chooser and the edit field they hand to chooseFolder, which asks for a
 * folder, lets applyFolderChoice check and store it, and shows the resulting text.
 */
#include "path_choosers.h"

#include "app_context.h"
#include "main_window_ui.h"
#include "path_settings.h"

#include <QFileDialog>
#include <QLineEdit>

namespace {

// A cancelled dialog or an empty `dialog` function leaves `chosen` empty, which applyFolderChoice
// answers with its bad-folder message. The choice is applied even without a window; only the
// display is skipped.
void chooseFolder(AppContext& ctx, FolderChooser which, QLineEdit* lineEdit, const FolderDialog& dialog) {
    const QString title = pick(folderChooserTexts(which).title, ctx.window.chinese);
    QString chosen;
    if (dialog)
        chosen = dialog(ctx.window.ui ? ctx.window.ui->centralWidget : nullptr, title, QStringLiteral("C:/"));
    const FolderChoice choice = applyFolderChoice(ctx, which, chosen);
    if (lineEdit)
        lineEdit->setText(choice.lineEditText);
}

} // namespace

QString systemFolderDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

bool loadToolFolders(AppContext& ctx) {
    if (loadPathSettings(ctx) != PathLoadResult::Ready)
        return false;
    // The edits are filled after loading, so they show the folders that replaced unusable ones.
    if (ctx.window.ui) {
        ctx.window.ui->managerToolFolderEdit->setText(ctx.tools.managerToolFolder);
        ctx.window.ui->openVpnFolderEdit->setText(ctx.tools.openVpnFolder);
        ctx.window.ui->vncFolderEdit->setText(ctx.tools.vncViewerFolder);
    }
    return true;
}

void chooseManagerToolFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::ManagerTool,
                 ctx.window.ui ? ctx.window.ui->managerToolFolderEdit : nullptr, dialog);
}

// This stores into the same context folder as chooseManagerToolFolder, but with the login panel's
// field and texts.
void chooseManagerToolFolderAtLogin(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::ManagerTool2,
                 ctx.window.ui ? ctx.window.ui->folderPanelManagerToolEdit : nullptr, dialog);
}

void chooseOpenVpnFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::Vpn, ctx.window.ui ? ctx.window.ui->openVpnFolderEdit : nullptr, dialog);
}

void chooseOpenVpnFolderAtLogin(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::Vpn2, ctx.window.ui ? ctx.window.ui->folderPanelOpenVpnEdit : nullptr,
                 dialog);
}

void chooseVncViewerFolder(AppContext& ctx, const FolderDialog& dialog) {
    chooseFolder(ctx, FolderChooser::Vnc, ctx.window.ui ? ctx.window.ui->vncFolderEdit : nullptr, dialog);
}
