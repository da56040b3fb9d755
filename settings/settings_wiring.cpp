/*
 * Connects the login form's three combos and the five folder buttons to their handlers. A combo
 * change reads what the form shows at that moment and passes it, with the widgets below the
 * changed combo, to the saved-accounts object of the window; a button click passes the context and
 * a folder dialog to its handler. The widgets must exist before connectSettingsHandlers runs, and
 * the context must outlive the connections, since the handlers hold a reference to it.
 */
#include "settings_wiring.h"

#include "app_context.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "saved_accounts_form.h"

#include <QComboBox>
#include <QPushButton>

void onRegionChosen(AppContext& ctx) {
    // Both pointers are looked up at each signal, so a change that arrives while either is null
    // does nothing.
    if (!ctx.window.savedAccounts || !ctx.window.ui)
        return;
    const MainWindowUi& ui = *ctx.window.ui;
    ctx.window.savedAccounts->onRegionChosen(ui.serverLocationComb->currentIndex(), ui.DomainCombox,
                                             ui.NameCombox, ui.passwordEdit, ui.RememberPassW_CheckBox);
}

void onGroupChosen(AppContext& ctx) {
    if (!ctx.window.savedAccounts || !ctx.window.ui)
        return;
    const MainWindowUi& ui = *ctx.window.ui;
    ctx.window.savedAccounts->onGroupChosen(ui.serverLocationComb->currentIndex(),
                                            ui.DomainCombox->currentText(), ui.NameCombox, ui.passwordEdit,
                                            ui.RememberPassW_CheckBox);
}

void onUserChosen(AppContext& ctx) {
    if (!ctx.window.savedAccounts || !ctx.window.ui)
        return;
    const MainWindowUi& ui = *ctx.window.ui;
    ctx.window.savedAccounts->onUserChosen(ui.serverLocationComb->currentIndex(),
                                           ui.DomainCombox->currentText(), ui.NameCombox->currentText(),
                                           ui.passwordEdit, ui.RememberPassW_CheckBox);
}

void connectSettingsHandlers(AppContext& ctx, FolderDialog dialog) {
    MainWindowUi* ui = ctx.window.ui;
    if (!ui)
        return;
    // The handlers live as long as the window: they go with it.
    QObject* owner = ctx.window.main ? static_cast<QObject*>(ctx.window.main) : ui->centralwidget;
    // The dialog is captured by value, so each connection owns a copy after the argument is gone;
    // only the context is shared by reference.
    const auto chooser = [&ctx, owner, dialog](QPushButton* button,
                                               void (*handler)(AppContext&, const FolderDialog&)) {
        QObject::connect(button, &QPushButton::clicked, owner,
                         [&ctx, dialog, handler] { handler(ctx, dialog); });
    };
    chooser(ui->selectdirpushButton, &chooseManagerToolFolder);
    chooser(ui->selectdirpushButton_2, &chooseManagerToolFolderAtLogin);
    chooser(ui->select_vpn_pushButton, &chooseOpenVpnFolder);
    chooser(ui->select_vpn_pushButton_2, &chooseOpenVpnFolderAtLogin);
    chooser(ui->select_vnc_pushButton, &chooseVncViewerFolder);

    // In Qt 5 this signal has an int and a QString overload, so one must be named. The index it
    // carries is dropped, because the handlers read the combos themselves.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    QObject::connect(ui->serverLocationComb, indexChanged, owner, [&ctx] { onRegionChosen(ctx); });
    QObject::connect(ui->DomainCombox, indexChanged, owner, [&ctx] { onGroupChosen(ctx); });
    QObject::connect(ui->NameCombox, indexChanged, owner, [&ctx] { onUserChosen(ctx); });
}
