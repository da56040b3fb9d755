#include "status_indicator.h"

#include "app_context.h"
#include "diagnosis_report.h"
#include "layout_shrink.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "messages.h"
#include "openvpn.h"
#include "pictures.h"
#include "step_wait.h"
#include "tunnel_log_lines.h"
#include "tunnel_watch.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <exception>

namespace tunnel {

namespace {

constexpr MessagePair kUp{"在线状态", "Connected"};
constexpr MessagePair kDown{"离线状态", "Disconnected"};

} // namespace

void showTunnelState(AppContext& ctx, bool connected) {
    if (!ctx.window.ui || !ctx.window.ui->tunnelButton || !ctx.window.ui->userMessageLabel) {
        ctx.log.error(
            QString::fromUtf8(log_lines::kIndicatorFailed).arg(QStringLiteral("the window is not built")));
        return;
    }
    try {
        QPushButton* button = ctx.window.ui->tunnelButton;
        button->setIconSize(layout::laidOut(button, QSize(30, 30)));
        if (connected) {
            ctx.window.ui->userMessageLabel->setText(pick(kUp, ctx.paths.chinese));
            button->setIcon(layout::parameterIcon(QStringLiteral("connect.png")));
        } else {
            ctx.window.ui->userMessageLabel->setText(pick(kDown, ctx.paths.chinese));
            button->setIcon(layout::parameterIcon(QStringLiteral("unconnect.png")));
        }
        const bool changed = ctx.tunnel.tunnelShownUp != connected;
        ctx.tunnel.tunnelShownUp = connected;
        describeTunnelState(ctx);
        if (changed) {
            // The picture alone shows the change; a screen reader says it.
            QAccessibleEvent alert(ctx.window.ui->tunnelButton, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromUtf8(log_lines::kIndicatorFailed).arg(QString::fromLocal8Bit(e.what())));
    }
}

void describeTunnelState(AppContext& ctx) {
    if (!ctx.window.ui || !ctx.tunnel.tunnelShownUp)
        return; // before the first state, the button's picture says nothing
    const QString description = pick(*ctx.tunnel.tunnelShownUp ? kUp : kDown, ctx.paths.chinese);
    QPushButton* button = ctx.window.ui->tunnelButton;
    if (button->accessibleDescription() == description)
        return;
    button->setAccessibleDescription(description); // which tells assistive technology
}

void startHeartbeatAndPollOnWindow(AppContext& ctx) {
    QObject* window = ctx.window.main;
    // Never in the middle of a step: held until it has ended, in order, so the last write wins.
    ctx.tunnel.indicatorUpdate = [&ctx](bool connected) {
        step_wait::afterSteps([&ctx, connected] {
            // Down while OpenVPN still runs: the heartbeat lost the tunnel server.
            if (!connected && openVpnRunning(ctx.tunnel))
                reportTunnelDiagnosis(ctx.tunnel, ctx.log,
                                      diagnoseHeartbeatLost(ctx.deployment.tunnelServerAddress));
            showTunnelState(ctx, connected);
        });
    };
    startHeartbeatAndPoll(ctx, window, ctx.tunnel.indicatorUpdate);
}

} // namespace tunnel
