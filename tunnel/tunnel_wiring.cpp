/*
 * Connects the tunnel controls of a built window to their handlers. Each call adds connections, so
 * a second one would make a click toggle the panel twice.
 */
#include "tunnel_wiring.h"

#include "app_context.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "vpn_panel.h"

#include <QTimer>
#include <QtWidgets/QPushButton>

void connectTunnelHandlers(AppContext& ctx) {
    QObject::connect(ctx.ui->set_pushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { toggleConnectionPanel(ctx); });
    QObject::connect(ctx.ui->connect_pushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { connectTunnel(ctx); });
    QObject::connect(ctx.ui->disconnect_pushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { disconnectTunnel(ctx); });
    // ensureProgressTimer binds only a timer it creates itself, so an existing one is bound here.
    if (ctx.connectProgressTimer)
        connectProgressTick(ctx, ctx.connectProgressTimer, ctx.mainWindow);
    else
        ensureProgressTimer(ctx);
}
