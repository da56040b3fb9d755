#include "tunnel_end_watch.h"

#include "app_context.h"
#include "diagnosis_report.h"
#include "heartbeat.h"
#include "tunnel_log_lines.h"

#include <QCoreApplication>
#include <QObject>

namespace tunnel {

void followTunnelProcessEnd(AppContext& ctx) {
    if (!ctx.tunnel.openVpn)
        return;
    // Queued to an object of the GUI thread that the context owns, so that an end reported after the
    // context has gone (a test's) is dropped with it.
    if (!ctx.tunnel.endReceiver)
        ctx.tunnel.endReceiver = std::make_unique<QObject>();
    QObject* receiver = ctx.tunnel.endReceiver.get();
    const quint64 start = ctx.tunnel.openVpnStarts;
    ctx.tunnel.openVpn->onEnded([&ctx, receiver, start] {
        QMetaObject::invokeMethod(
            receiver, [&ctx, start] { tunnelProcessEnded(ctx, start); }, Qt::QueuedConnection);
    });
}

void tunnelProcessEnded(AppContext& ctx, quint64 start) {
    if (start != ctx.tunnel.openVpnStarts || ctx.tunnel.openVpnEndRequested)
        return;
    ctx.log.warning(QString::fromUtf8(log_lines::kOpenVpnEndedByItself));
    reportTunnelDiagnosis(ctx, diagnoseOpenVpnLines(openVpnLinesOfThisStart(ctx), true));
    if (!ctx.tunnel.shared.tunnelUp)
        return; // a start being followed: its tick sees the process gone
    ctx.tunnel.shared.tunnelUp = false;
    setPingAnswered(ctx.tunnel.shared, false);
    if (ctx.tunnel.indicatorUpdate)
        ctx.tunnel.indicatorUpdate(false);
}

} // namespace tunnel
