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
    QObject::connect(ctx.ui->china_radioButton, &QRadioButton::clicked, ctx.mainWindow,
                     [&ctx] { chooseChinese(ctx); });
    QObject::connect(ctx.ui->english_radioButton, &QRadioButton::clicked, ctx.mainWindow,
                     [&ctx] { chooseEnglish(ctx); });
}
