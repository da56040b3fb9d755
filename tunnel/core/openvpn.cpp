#include "openvpn.h"

#include "app_context.h"
#include "openvpn_log.h"
#include "openvpn_own_options.h"
#include "platform.h"
#include "start_failure.h"
#include "start_failure_text.h"
#include "step_wait.h"
#include "trusted_location.h"
#include "tunnel_end_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace tunnel {

namespace {

QString forwardSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

void placeOpenVpnLog(TunnelState& tunnel, const QString& installRoot) {
    tunnel.logPath = QDir(installRoot).filePath(QStringLiteral("openvpn.log"));
}

bool openVpnRunning(const TunnelState& tunnel) {
    return tunnel.openVpn && tunnel.openVpn->running();
}

// A refused end, like every failure of the steps below that is passed over, leaves no trace: the
// program has no console to say it on, and PLR.log has never carried it.
void endStartedOpenVpn(TunnelState& tunnel, const Timings& timings) {
    if (!openVpnRunning(tunnel))
        return;
    tunnel.openVpnEndRequested = true;
    if (tunnel.openVpn->end())
        step_wait::pause(timings.afterOpenVpnEnd);
}

StartCommand startCommand(const QString& installRoot, const QString& root, const StartOptions& options) {
    StartCommand cmd;
    const QDir install(installRoot.isEmpty() ? QDir::currentPath() : installRoot);
    cmd.logPath = forwardSlashes(install.absoluteFilePath(QStringLiteral("openvpn.log")));
    const QDir vpnRoot(forwardSlashes(root));
    cmd.configPath = forwardSlashes(vpnRoot.absoluteFilePath(QStringLiteral("config/client.ovpn")));
    cmd.executable = QDir::toNativeSeparators(vpnRoot.absoluteFilePath(
        QStringLiteral("bin/") + QString::fromStdString(platform::imageName("openvpn"))));
    // The program's own options come before the configuration, so that it cannot override them.
    cmd.parameters = QStringLiteral("--log-append \"%1\" %2 ")
                         .arg(cmd.logPath, own_options::leadingOptions(options.fullTunnel));
    if (!options.proxyOptions.isEmpty())
        cmd.parameters += options.proxyOptions + QLatin1Char(' ');
    cmd.parameters += QStringLiteral("--config \"%1\"").arg(cmd.configPath);
    if (!options.systemWindowsFolder.isEmpty())
        cmd.parameters +=
            QStringLiteral(" --win-sys \"%1\"").arg(QDir::toNativeSeparators(options.systemWindowsFolder));
    cmd.workingFolder = QDir::toNativeSeparators(install.absolutePath());
    return cmd;
}

QString untrustedInstallation(platform::Platform& platform, const QString& installRoot, const QString& root) {
    const StartCommand cmd = startCommand(installRoot, root);
    if (!QFileInfo::exists(cmd.executable))
        return QString();
    QString reason = untrustedReason(platform, cmd.executable);
    if (reason.isEmpty())
        reason = untrustedReason(platform, QFileInfo(cmd.configPath).absolutePath());
    return reason;
}

TunnelStart startTunnel(AppContext& ctx, const QString& root, qint64* logSizeAtStart,
                        const QString& proxyOptions) {
    const StartCommand cmd =
        startCommand(ctx.installRoot, root,
                     StartOptions{ctx.deployment.fullTunnel, proxyOptions,
                                  QString::fromStdString(ctx.platform.systemWindowsFolder())});
    stopTunnel(ctx.tunnel, ctx.timings);
    step_wait::pause(ctx.timings.beforeOpenVpnStart);

    // The OpenVPN of the last start has been ended: its log is moved aside rather than deleted, so
    // that even a process slow to go never writes into a file without a name. A log that cannot be
    // moved stays; OpenVPN appends to it.
    QFileInfo log(cmd.logPath);
    QString rotateError;
    if (log.exists() && log.size() > kLogLimitBeforeStart)
        rotateLog(cmd.logPath, false, &rotateError);

    if (!QFileInfo::exists(cmd.executable))
        return TunnelStart::ExecutableMissing;

    try {
        if (logSizeAtStart) {
            log.refresh();
            *logSizeAtStart = log.exists() ? log.size() : 0;
        }
        // This program runs elevated, so what it starts does too; a job (a process group) holds it.
        ctx.tunnel.openVpn =
            ctx.platform.startOwned(cmd.executable.toStdString(), cmd.parameters.toStdString(),
                                    cmd.workingFolder.toStdString(), platform::WindowMode::Hidden);
        ctx.tunnel.lastStartFailure = {};
        ++ctx.tunnel.openVpnStarts;
        ctx.tunnel.openVpnEndRequested = false;
        followTunnelProcessEnd(ctx.tunnel, ctx.platform, ctx.log);
        if (ctx.tunnel.openVpn) {
            step_wait::pause(ctx.timings.afterElevatedStart);
            return TunnelStart::Started;
        }
        ctx.tunnel.lastStartFailure = platform::lastStartFailure();
        ctx.log.error(startFailureLogLine(cmd.executable, ctx.tunnel.lastStartFailure));
        return TunnelStart::Refused;
    } catch (const std::exception&) {
        return TunnelStart::Interrupted;
    }
}

void stopTunnel(TunnelState& tunnel, const Timings& timings) {
    try {
        endStartedOpenVpn(tunnel, timings);
    } catch (const std::exception&) {
    }
}

} // namespace tunnel
