/*
 * Ties clicks on the main window's buttons to the login and sign-out handlers. The main window is
 * the context object of each connection, so Qt drops them when it is destroyed; the lambdas hold
 * `ctx` by reference, so it must live as long as they do.
 */
#include "login_wiring.h"

#include "app_context.h"
#include "login.h"
#include "login_diagnosis.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "signout.h"

#include <QComboBox>
#include <QPushButton>

namespace login {

// Call it once: a second call would run each handler twice per click, and the sign-out panel would
// open and close again at once.
void connectLoginHandlers(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    installLoginDiagnosisLabel(ctx.window);
    QObject::connect(ui.loginButton, &QPushButton::clicked, ctx.window.main, [&ctx] { login(ctx); });
    QObject::connect(ui.signOutButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { toggleSignOutPanel(*ctx.window.ui); });
    // The region is read at the click, so the link follows the current selection.
    QObject::connect(ui.portalLinkButton, &QPushButton::clicked, ctx.window.main, [&ctx] {
        openRegistrationPortal(ctx.deployment, ctx.window.ui->regionCombo->currentIndex(), ctx.platform);
    });
    QObject::connect(ui.signOutConfirmButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { signOut(ctx); });
    QObject::connect(ui.signOutCancelButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { closeSignOutPanel(*ctx.window.ui); });
    QObject::connect(ui.folderPanelConfirmButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { closePathPanelAndLogIn(ctx); });
}

} // namespace login
