/*
 * Ties the clicks of six buttons to their handlers and passes the application context to each. The
 * context is captured by reference and must outlive the connections; the main window is their
 * context object, so Qt drops them with it. A second call would make each click run its handler
 * twice.
 */
#include "login_wiring.h"

#include "app_context.h"
#include "login.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "signout.h"

#include <QPushButton>

void connectLoginHandlers(AppContext& ctx) {
    MainWindowUi& ui = *ctx.window.ui;
    QObject::connect(ui.loginButton, &QPushButton::clicked, ctx.window.main, [&ctx] { login(ctx); });
    QObject::connect(ui.signoutButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { toggleSignOutPanel(ctx); });
    QObject::connect(ui.urlpushButton, &QPushButton::clicked, ctx.window.main, [&ctx] { openurl(ctx); });
    QObject::connect(ui.confirmpushButton, &QPushButton::clicked, ctx.window.main, [&ctx] { signOut(ctx); });
    QObject::connect(ui.cancelpushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { closeSignOutPanel(ctx); });
    QObject::connect(ui.select_dir_pushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { closePathPanel(ctx); });
}
