/*
 * Routes the signals of the login form's combos and the folder buttons to the code that acts on
 * them. The combo handlers take the current texts and region index from the form and start the
 * saved-accounts cascade at their own step, while the buttons share chooseFolder and differ only
 * in the chooser value they pass. Everything the handlers need is reached through the context,
 * which therefore has to outlive the connections.
 */
#include "settings_wiring.h"

#include "app_context.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "saved_accounts_form.h"

#include <QComboBox>
#include <QPushButton>

namespace settings {

void onRegionChosen(const WindowParts& window) {
    if (!window.savedAccounts || !window.ui)
        return;
    const layout::MainWindowUi& ui = *window.ui;
    // A combo without a selection reports index -1, and that value goes on as the region.
    window.savedAccounts->onRegionChosen(ui.regionCombo->currentIndex(), ui.groupCombo, ui.userCombo,
                                         ui.passwordEdit, ui.rememberPasswordCheck);
}

void onGroupChosen(const WindowParts& window) {
    if (!window.savedAccounts || !window.ui)
        return;
    const layout::MainWindowUi& ui = *window.ui;
    window.savedAccounts->onGroupChosen(ui.regionCombo->currentIndex(), ui.groupCombo->currentText(),
                                        ui.userCombo, ui.passwordEdit, ui.rememberPasswordCheck);
}

void onUserChosen(const WindowParts& window) {
    if (!window.savedAccounts || !window.ui)
        return;
    const layout::MainWindowUi& ui = *window.ui;
    window.savedAccounts->onUserChosen(ui.regionCombo->currentIndex(), ui.groupCombo->currentText(),
                                       ui.userCombo->currentText(), ui.passwordEdit,
                                       ui.rememberPasswordCheck);
}

// To be called once per window: a second call would connect every button again, and one click
// would then open the dialog twice.
void connectSettingsHandlers(AppContext& ctx, FolderDialog dialog) {
    layout::MainWindowUi* ui = ctx.window.ui;
    if (!ui)
        return;
    // The handlers live as long as the window: they go with it.
    QObject* owner = ctx.window.main ? static_cast<QObject*>(ctx.window.main) : ui->centralWidget;
    // The form is read from the context at each click rather than captured; chooseFolder accepts a
    // null one.
    const auto chooser = [&ctx, owner, dialog](QPushButton* button, FolderChooser which) {
        QObject::connect(button, &QPushButton::clicked, owner, [&ctx, dialog, which] {
            chooseFolder(ctx.paths, ctx.log, ctx.window.ui, which, dialog);
        });
    };
    chooser(ui->managerToolFolderButton, FolderChooser::ManagerTool);
    chooser(ui->folderPanelManagerToolButton, FolderChooser::ManagerToolAtLogin);
    chooser(ui->openVpnFolderButton, FolderChooser::OpenVpn);
    chooser(ui->folderPanelOpenVpnButton, FolderChooser::OpenVpnAtLogin);
    chooser(ui->vncFolderButton, FolderChooser::VncViewer);

    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    // These signals also fire when the cascade itself empties or fills a combo, so handlers run
    // nested inside a running step. The nesting ends because a step changes only the combos below
    // its own: region changes group and user, group changes user, and user changes none.
    QObject::connect(ui->regionCombo, indexChanged, owner, [&ctx] { onRegionChosen(ctx.window); });
    QObject::connect(ui->groupCombo, indexChanged, owner, [&ctx] { onGroupChosen(ctx.window); });
    QObject::connect(ui->userCombo, indexChanged, owner, [&ctx] { onUserChosen(ctx.window); });
}

} // namespace settings
