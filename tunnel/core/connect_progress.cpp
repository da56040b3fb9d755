/*
 * Takes a tunnel from the connect request to a verified connection or a diagnosed failure, and
 * down again. runConnect checks the installation, settles the proxy options, starts OpenVPN and
 * then the progress timer; runConnectProgressTick counts ticks, waits for the process and lets the
 * log decide; runDisconnect stops the process and waits until it is gone. They work on the same
 * ctx.tunnel: the start resets the tick count, the diagnosis and udpBesideProxy, and the ticks
 * read what it left there, so a tick has meaning only after a connect.
 */
#include "connect_progress.h"

#include "app_context.h"
#include "diagnosis_report.h"
#include "heartbeat.h"
#include "messages.h"
#include "openvpn.h"
#include "openvpn_log.h"
#include "step_wait.h"
#include "trusted_location.h"
#include "tunnel_log_lines.h"
#include "tunnel_proxy.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVariant>

#include <exception>
#include <optional>

namespace tunnel {

namespace {

constexpr MessagePair kConnecting{"连接中.......", "Connecting, please wait......"};
constexpr MessagePair kPathIncorrect{"VPN 路径错误", "VPN path is incorrect"};
constexpr MessagePair kNoCertificate{"请退出并获得证书", "Please sign out and get certificate"};
constexpr MessagePair kCheckPathAndFile{"请检查VPN路径和文件", "Please check the path and VPN file"};
constexpr MessagePair kConnectionFailed{"连接失败", "Connection Failed"};
// Shown instead of the plain failure when the ticks run out and udpBesideProxy was set for this
// start.
constexpr MessagePair kConnectionFailedUdpBesideProxy{
    "连接失败：此连接使用 UDP，无法通过代理服务器；请向管理员索取 TCP 连接",
    "Connection Failed: this connection uses UDP, which cannot pass the proxy; ask your administrator "
    "for a TCP connection"};
constexpr MessagePair kDisconnecting{"断开连接中......", "Disconnecting, please wait......"};
constexpr MessagePair kDisconnected{"断开连接成功 ", "Successful Disconnection "};
constexpr MessagePair kDisconnectFailed{"断开连接失败", "Disconnection Failed"};

// The bar climbs one step per tick from here.
constexpr int kBarAtStart = 50;

// The tunnel goes the service's way: through its proxy when the profile is TCP, with the login the
// login wrote for it. A UDP profile cannot pass an HTTP proxy, so it is started direct, as it may
// work where only TCP is held back, and its failure says why.
QString proxyOptionsForStart(AppContext& ctx, const QString& configPath) {
    // Cleared on every start, before any return, so a UDP profile tried earlier cannot colour the
    // failure message of a later one.
    ctx.tunnel.udpBesideProxy = false;
    const ProxyState* proxy = ctx.session.proxy.get();
    if (!proxy || !proxy->server.isSet())
        return QString();
    QFile config(configPath);
    // A profile that cannot be opened yields empty bytes, and tunnelCanUseProxy then decides on
    // those; the read itself reports no error.
    const QByteArray bytes = config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    if (!via_proxy::tunnelCanUseProxy(bytes)) {
        ctx.tunnel.udpBesideProxy = true;
        ctx.log.warning(QString::fromUtf8(log_lines::kTunnelUdpBesideProxy).arg(proxy->server.hostAndPort()));
        return QString();
    }
    ctx.log.warning(QString::fromUtf8(log_lines::kTunnelThroughProxy).arg(proxy->server.hostAndPort()));
    // The login file is passed on only if its path is set and the file exists at this moment;
    // otherwise the options are built with an empty path, for the proxy server alone.
    const QString& loginFile = ctx.session.proxyLoginFile.path;
    return via_proxy::httpProxyOptions(
        proxy->server, !loginFile.isEmpty() && QFileInfo::exists(loginFile) ? loginFile : QString());
}

} // namespace

// Takes the platform, log and tunnel state one by one, so it can be called without an AppContext.
// The size in logSizeAtStart belongs to the latest start and goes with logPath to the log check.
bool logOfThisStartSaysConnected(platform::Platform& platform, AppLog& log, const TunnelState& tunnel) {
    return tunnelLogSaysConnected(platform, log, tunnel.logPath, tunnel.logSizeAtStart);
}

void runConnect(AppContext& ctx, ConnectionView& view) {
    ctx.tunnel.connectProgressTicks = 0;
    // Drops the diagnosis of the previous attempt before any check below can report a new one.
    clearTunnelDiagnosis(ctx.tunnel);
    view.showMessage(QString());
    view.setBarVisible(true);
    view.showMessage(pick(kConnecting, ctx.paths.chinese));
    view.setBarValue(10);

    const QString root = ctx.paths.openVpnFolder;
    const StartCommand paths = startCommand(ctx.installRoot, root);
    // Stays false if the check throws, so the user sees the path message and the missing
    // executable is diagnosed in that case too.
    bool executableThere = false;
    try {
        executableThere = QFileInfo::exists(paths.executable);
    } catch (const std::exception&) {
        ctx.log.error(QString::fromUtf8(log_lines::kPathTestFailed));
    }
    if (!executableThere) {
        view.showMessage(pick(kPathIncorrect, ctx.paths.chinese));
        view.setBarVisible(false);
        reportTunnelDiagnosis(ctx.tunnel, ctx.log, diagnoseMissingOpenVpn(paths.executable));
        return;
    }

    view.setBarValue(20);
    if (!QFileInfo::exists(paths.configPath)) {
        view.showMessage(pick(kNoCertificate, ctx.paths.chinese));
        view.setBarVisible(false);
        return;
    }

    // OpenVPN runs with administrator rights: never from an installation others may change.
    const QString untrusted = untrustedInstallation(ctx.platform, ctx.installRoot, root);
    // An empty result lets the start go on; any other text is put into the log line and ends the
    // attempt before OpenVPN is run.
    if (!untrusted.isEmpty()) {
        ctx.log.error(QString::fromUtf8(log_lines::kOpenVpnUntrusted).arg(untrusted));
        view.showMessage(pick(kUntrustedToolFolder, ctx.paths.chinese));
        view.setBarVisible(false);
        return;
    }

    view.setBarValue(kBarAtStart);
    checkNetworkOverlap(ctx); // said before the start goes on, which it does
    // Stays empty when the start throws, which keeps that case apart from every outcome
    // startTunnel can return.
    std::optional<TunnelStart> outcome;
    try {
        // The proxy options are worked out before startTunnel is entered, so udpBesideProxy is
        // already settled when the start begins. An exception from either call lands in the same
        // handler.
        outcome =
            startTunnel(ctx, root, &ctx.tunnel.logSizeAtStart, proxyOptionsForStart(ctx, paths.configPath));
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromUtf8(log_lines::kTunnelStartFailed).arg(QString::fromLocal8Bit(e.what())));
    }
    // A start that threw is told like one without its executable: nothing is there to follow.
    if (!outcome || *outcome == TunnelStart::ExecutableMissing) {
        view.showMessage(pick(kCheckPathAndFile, ctx.paths.chinese));
        if (!QFileInfo::exists(paths.executable)) // gone while the earlier tunnel was ended
            reportTunnelDiagnosis(ctx.tunnel, ctx.log, diagnoseMissingOpenVpn(paths.executable));
        return;
    }
    // Refused, or interrupted before an OpenVPN was held: diagnosed now, as no tick can see it.
    if (!ctx.tunnel.openVpn)
        reportTunnelDiagnosis(ctx.tunnel, ctx.log,
                              diagnoseStartFailure(paths.executable, ctx.tunnel.lastStartFailure));
    // The timer also starts after a refused start that left no OpenVPN held: the ticks then run to
    // their limit, and the failure message appears there.
    if (ctx.tunnel.connectProgressTimer)
        ctx.tunnel.connectProgressTimer->start(ctx.timings.progressTick);
}

void runConnectProgressTick(AppContext& ctx, ConnectionView& view) {
    try {
        ++ctx.tunnel.connectProgressTicks;
        // Tick 1 shows 51 and tick 49 shows 99; later ticks leave the bar alone, so it does not
        // look finished while the outcome is open.
        if (ctx.tunnel.connectProgressTicks + kBarAtStart < 100)
            view.setBarValue(kBarAtStart + ctx.tunnel.connectProgressTicks);
        // Comes before the process query, so neither a process that never appears nor a query that
        // keeps throwing can prolong the wait. The comparison is strict: a limit of 60 gives up on
        // tick 61.
        if (ctx.tunnel.connectProgressTicks > ctx.timings.progressTickLimit) {
            if (ctx.tunnel.connectProgressTimer)
                ctx.tunnel.connectProgressTimer->stop();
            view.showMessage(
                pick(ctx.tunnel.udpBesideProxy ? kConnectionFailedUdpBesideProxy : kConnectionFailed,
                     ctx.paths.chinese));
            view.refreshLog();
            view.setBarVisible(false);
            if (ctx.tunnel.openVpn) // a refused start was diagnosed when it happened
                reportTunnelDiagnosis(ctx.tunnel, ctx.log, diagnoseFailedStart(ctx.platform, ctx.tunnel));
            return;
        }
        if (!openVpnRunning(ctx.tunnel))
            return;

        // The process is there, but only its log can tell whether the tunnel stands, so the bar
        // waits at 99 during the checks.
        view.setBarValue(99);
        step_wait::pause(ctx.timings.verificationWait);
        bool up = false;
        // Stops at the first check that succeeds. With 3 checks the longest wait is
        // verificationWait plus 2 times verificationRetry, as no pause follows the last check.
        for (int check = 1; check <= ctx.timings.verificationChecks; ++check) {
            if (logOfThisStartSaysConnected(ctx.platform, ctx.log, ctx.tunnel)) {
                up = true;
                break;
            }
            if (check < ctx.timings.verificationChecks)
                step_wait::pause(ctx.timings.verificationRetry);
        }
        if (!up) {
            ctx.log.warning(QString::fromUtf8(log_lines::kConnectTimedOut));
            reportTunnelDiagnosis(ctx.tunnel, ctx.log, diagnoseFailedStart(ctx.platform, ctx.tunnel));
        }
        // Both outcomes pass here, so the shared flag, the indicator and the ping state take the
        // same value. A tunnel that was not confirmed is recorded as down, but its process is not
        // stopped here.
        ctx.tunnel.shared.tunnelUp = up;
        view.showIndicator(up);
        setPingAnswered(ctx.tunnel.shared, up);
        view.refreshLog();
        view.setBarVisible(false);
        if (ctx.tunnel.connectProgressTimer)
            ctx.tunnel.connectProgressTimer->stop();
    } catch (const std::exception& e) {
        // If the process query threw, the timer is still running and the next tick tries again,
        // until the tick limit ends the attempt.
        ctx.log.error(QString::fromUtf8(log_lines::kProcessQueryFailed) + QString::fromLocal8Bit(e.what()));
    }
}

void runDisconnect(AppContext& ctx, ConnectionView& view) {
    try {
        using clock = std::chrono::steady_clock;
        // The steady clock is not moved by changes to the system time. It is read before
        // stopTunnel, whose own duration therefore uses up part of disconnectWaitLimit.
        const auto begun = clock::now();
        stopTunnel(ctx.tunnel, ctx.timings);
        for (;;) {
            view.showMessage(pick(kDisconnecting, ctx.paths.chinese));
            // Tested ahead of the limit, so at least one query is made and an ended process counts
            // as success even after the limit has passed.
            if (!openVpnRunning(ctx.tunnel)) {
                view.showMessage(pick(kDisconnected, ctx.paths.chinese));
                ctx.tunnel.shared.tunnelUp = false;
                view.showIndicator(false);
                setPingAnswered(ctx.tunnel.shared, false);
                return;
            }
            if (clock::now() - begun > ctx.timings.disconnectWaitLimit) {
                // OpenVPN was still running at the last query, so tunnelUp, the indicator and the
                // ping state are left as they were.
                view.showMessage(pick(kDisconnectFailed, ctx.paths.chinese));
                return;
            }
        }
    } catch (const std::exception&) {
        ctx.log.error(QString::fromUtf8(log_lines::kDisconnectFailed));
    }
}

} // namespace tunnel
