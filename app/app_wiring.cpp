/*
 * Hands the context to the four subsystem wirings, then binds the two language buttons; the
 * lambdas keep a reference to the context, so it must outlive the window, whose destruction ends
 * these two connections.
 */
#include "app_wiring.h"

#include "app_context.h"
#include "devices_wiring.h"
#include "language.h"
#include "login_wiring.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "settings_wiring.h"
#include "tunnel_wiring.h"

#include <QRadioButton>

void connectAllHandlers(AppContext& ctx) {
    connectLoginHandlers(ctx);
    connectDevicesHandlers(ctx);
    connectTunnelHandlers(ctx);
    connectSettingsHandlers(ctx);
    QObject::connect(ctx.window.ui->chineseRadio, &QRadioButton::clicked, ctx.window.main,
                     [&ctx] { chooseChinese(ctx); });
    QObject::connect(ctx.window.ui->englishRadio, &QRadioButton::clicked, ctx.window.main,
                     [&ctx] { chooseEnglish(ctx); });
}
