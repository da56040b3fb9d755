#include "tunnel_wiring.h"

#include "app_context.h"
#include "connection_panel.h"
#include "diagnosis_banner.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "support_report_action.h"

#include <QTimer>
#include <QtWidgets/QPushButton>

namespace tunnel {

void connectTunnelHandlers(AppContext& ctx) {
    installDiagnosisBanner(ctx);
    installSupportReportAction(ctx);
    QObject::connect(ctx.window.ui->tunnelButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { toggleConnectionPanel(ctx); });
    QObject::connect(ctx.window.ui->connectButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { connectTunnelOnWindow(ctx); });
    QObject::connect(ctx.window.ui->disconnectButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { disconnectTunnelOnWindow(ctx); });
    if (ctx.tunnel.connectProgressTimer)
        bindConnectProgressTick(ctx, ctx.tunnel.connectProgressTimer, ctx.window.main);
    else
        ensureProgressTimer(ctx);
}

} // namespace tunnel
