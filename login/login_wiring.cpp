#include "login_wiring.h"

#include "app_context.h"
#include "login.h"
#include "my_widgets.h"
#include "signout.h"
#include "vpngui.h"

#include <QPushButton>

void connectLoginHandlers(AppContext& ctx) {
    Ui_MainWindow& ui = *ctx.ui;
    QObject::connect(ui.loginButton, &QPushButton::clicked, ctx.MainWindow, [&ctx] { login(ctx); });
    QObject::connect(ui.signoutButton, &QPushButton::clicked, ctx.MainWindow, [&ctx] { signout(ctx); });
    QObject::connect(ui.urlpushButton, &QPushButton::clicked, ctx.MainWindow, [&ctx] { openurl(ctx); });
    QObject::connect(ui.confirmpushButton, &QPushButton::clicked, ctx.MainWindow,
                     [&ctx] { confirm_signout(ctx); });
    QObject::connect(ui.cancelpushButton, &QPushButton::clicked, ctx.MainWindow,
                     [&ctx] { cancel_signout(ctx); });
    QObject::connect(ui.select_dir_pushButton, &QPushButton::clicked, ctx.MainWindow,
                     [&ctx] { close_select_dir(ctx); });
}
