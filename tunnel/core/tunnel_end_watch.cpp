#include "tunnel_end_watch.h"

#include "app_context.h"
#include "diagnosis_report.h"
#include "heartbeat.h"
#include "tunnel_log_lines.h"

#include <QCoreApplication>
#include <QObject>

namespace tunnel {

void followTunnelProcessEnd(TunnelState& tunnel, platform::Platform& platform, AppLog& log) {
    if (!tunnel.openVpn)
        return;
    // Queued to an object of the GUI thread that the tunnel state owns, so that an end reported
    // after the state has gone (a test's) is dropped with it.
    if (!tunnel.endReceiver)
        tunnel.endReceiver = std::make_unique<QObject>();
    QObject* receiver = tunnel.endReceiver.get();
    const quint64 start = tunnel.openVpnStarts;
    tunnel.openVpn->onEnded([&tunnel, &platform, &log, receiver, start] {
        QMetaObject::invokeMethod(
            receiver, [&tunnel, &platform, &log, start] { tunnelProcessEnded(tunnel, platform, log, start); },
            Qt::QueuedConnection);
    });
}

void tunnelProcessEnded(TunnelState& tunnel, platform::Platform& platform, AppLog& log, quint64 start) {
    if (start != tunnel.openVpnStarts || tunnel.openVpnEndRequested)
        return;
    log.warning(QString::fromUtf8(log_lines::kOpenVpnEndedByItself));
    reportTunnelDiagnosis(tunnel, log, diagnoseOpenVpnLines(openVpnLinesOfThisStart(platform, tunnel), true));
    if (!tunnel.shared.tunnelUp)
        return; // a start being followed: its tick sees the process gone
    tunnel.shared.tunnelUp = false;
    setPingAnswered(tunnel.shared, false);
    if (tunnel.indicatorUpdate)
        tunnel.indicatorUpdate(false);
}

} // namespace tunnel
