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

#include <cstdio>
#include <exception>

namespace {

// Diagnostics that only a console would show; the shipped program has none.
void consoleDiagnostic(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

QString forwardSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

QString systemImageName(const char* baseName) {
    return QString::fromStdString(platform::imageName(baseName));
}

namespace OpenVPN {

bool tunnelRunning(AppContext& ctx) {
    return ctx.tunnel.openVpn && ctx.tunnel.openVpn->running();
}

void killStep(AppContext& ctx) {
    if (!tunnelRunning(ctx))
        return;
    ctx.tunnel.openVpnEndRequested = true;
    if (ctx.tunnel.openVpn->end())
        step_wait::pause(ctx.timings.afterElevatedStart);
    else
        consoleDiagnostic("killcmd error");
}

StartCommand startCommand(const QString& installRoot, const QString& root, const StartOptions& options) {
    StartCommand cmd;
    const QDir install(installRoot.isEmpty() ? QDir::currentPath() : installRoot);
    cmd.logPath = forwardSlashes(install.absoluteFilePath(QStringLiteral("openvpn.log")));
    const QDir vpnRoot(forwardSlashes(root));
    cmd.configPath = forwardSlashes(vpnRoot.absoluteFilePath(QStringLiteral("config/client.ovpn")));
    cmd.executable = QDir::toNativeSeparators(
        vpnRoot.absoluteFilePath(QStringLiteral("bin/") + systemImageName("openvpn")));
    // The program's own options come before the configuration, so that it cannot override them.
    cmd.parameters = QStringLiteral("--log-append \"%1\" %2 ")
                         .arg(cmd.logPath, openvpn_own_options::leadingOptions(options.fullTunnel));
    if (!options.proxyOptions.isEmpty())
        cmd.parameters += options.proxyOptions + QLatin1Char(' ');
    cmd.parameters += QStringLiteral("--config \"%1\"").arg(cmd.configPath);
    if (!options.systemWindowsFolder.isEmpty())
        cmd.parameters +=
            QStringLiteral(" --win-sys \"%1\"").arg(QDir::toNativeSeparators(options.systemWindowsFolder));
    cmd.workingFolder = QDir::toNativeSeparators(install.absolutePath());
    return cmd;
}

QString untrustedInstallation(AppContext& ctx, const QString& root) {
    const StartCommand cmd = startCommand(ctx.installRoot, root);
    if (!QFileInfo::exists(cmd.executable))
        return QString();
    QString reason = untrustedReason(ctx.platform, cmd.executable);
    if (reason.isEmpty())
        reason = untrustedReason(ctx.platform, QFileInfo(cmd.configPath).absolutePath());
    return reason;
}

bool startTunnel(AppContext& ctx, const QString& root, qint64* logSizeAtStart, const QString& proxyOptions) {
    const StartCommand cmd =
        startCommand(ctx.installRoot, root,
                     StartOptions{ctx.deployment.fullTunnel, proxyOptions,
                                  QString::fromStdString(ctx.platform.systemWindowsFolder())});
    try {
        killStep(ctx);
    } catch (const std::exception&) {
        consoleDiagnostic("DoConnect error");
    }
    step_wait::pause(ctx.timings.afterKillStep);

    // The OpenVPN of the last start has been ended: its log is moved aside rather than deleted, so
    // that even a process slow to go never writes into a file without a name.
    QFileInfo log(cmd.logPath);
    QString rotateError;
    if (log.exists() && log.size() > kLogLimitBeforeStart && !rotateLog(cmd.logPath, false, &rotateError))
        consoleDiagnostic("Delete openvpn.log error");

    if (!QFileInfo::exists(cmd.executable))
        return false;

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
        followTunnelProcessEnd(ctx);
        if (ctx.tunnel.openVpn) {
            step_wait::pause(ctx.timings.afterElevatedStart);
        } else {
            consoleDiagnostic("RunAsAdmin error");
            ctx.tunnel.lastStartFailure = platform::lastStartFailure();
            ctx.log.error(startFailureLogLine(cmd.executable, ctx.tunnel.lastStartFailure));
        }
    } catch (const std::exception&) {
        consoleDiagnostic("DoConnect error");
    }
    return true;
}

void stopTunnel(AppContext& ctx) {
    try {
        killStep(ctx);
    } catch (const std::exception&) {
        consoleDiagnostic("DoDisconnect error");
    }
}

} // namespace OpenVPN
