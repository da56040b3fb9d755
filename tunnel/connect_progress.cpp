/*
 * Starts an OpenVPN tunnel, follows it until it is up or has failed, and ends it, telling the user
 * each stage through the ConnectionView. connectTunnel makes its checks, starts OpenVPN and then
 * the progress timer; checkConnectProgress counts its calls as ticks, settles the result and stops
 * that timer. They share ctx.tunnel: connectTunnel resets the tick count and hands logSizeAtStart
 * to the start, and the log check reads it later, so a connect has to come before the ticks.
 */
#include "connect_progress.h"

#include "app_context.h"
#include "heartbeat.h"
#include "messages.h"
#include "openvpn.h"
#include "openvpn_log.h"
#include "step_wait.h"
#include "trusted_location.h"
#include "tunnel_log_lines.h"

#include <QFileInfo>
#include <QTimer>
#include <QVariant>

#include <exception>

namespace {

// In each pair the Chinese text comes first and the English second; pick chooses by the window's
// chinese flag.
constexpr MessagePair kConnecting{"连接中.......", "Connecting, please wait......"};
constexpr MessagePair kPathIncorrect{"VPN 路径错误", "VPN path is incorrect"};
constexpr MessagePair kNoCertificate{"请退出并获得证书", "Please sign out and get certificate"};
constexpr MessagePair kCheckPathAndFile{"请检查VPN路径和文件", "Please check the path and VPN file"};
constexpr MessagePair kConnectionFailed{"连接失败", "Connection Failed"};
constexpr MessagePair kDisconnecting{"断开连接中......", "Disconnecting, please wait......"};
constexpr MessagePair kDisconnected{"断开连接成功 ", "Successful Disconnection "};
constexpr MessagePair kDisconnectFailed{"断开连接失败", "Disconnection Failed"};

// The bar climbs one step per tick from here.
constexpr int kBarAtStart = 50;

} // namespace

// Adds the log size kept for the current start, so callers need only the context; the call goes to
// the two-argument overload, not back here.
bool tunnelLogSaysConnected(AppContext& ctx) {
    return tunnelLogSaysConnected(ctx, ctx.tunnel.logSizeAtStart);
}

void connectTunnel(AppContext& ctx, ConnectionView& view) {
    ctx.tunnel.connectProgressTicks = 0;
    view.showMessage(QString());
    view.setBarVisible(true);
    view.showMessage(pick(kConnecting, ctx.window.chinese));
    view.setBarValue(10);

    const QString root = ctx.tools.openVpnFolder;
    const OpenVPN::StartCommand paths = OpenVPN::startCommand(ctx.installRoot, root);
    // Stays false when the check throws, so an exception ends in the same message as a missing
    // executable.
    bool executableThere = false;
    try {
        executableThere = QFileInfo::exists(paths.executable);
    } catch (const std::exception&) {
        ctx.log.error(QStringLiteral("VPN path is error"));
    }
    if (!executableThere) {
        view.showMessage(pick(kPathIncorrect, ctx.window.chinese));
        view.setBarVisible(false);
        return;
    }

    view.setBarValue(20);
    if (!QFileInfo::exists(paths.configPath)) {
        view.showMessage(pick(kNoCertificate, ctx.window.chinese));
        view.setBarVisible(false);
        return;
    }

    // OpenVPN runs with administrator rights: never from an installation others may change.
    const QString untrusted = OpenVPN::untrustedInstallation(ctx, root);
    if (!untrusted.isEmpty()) {
        ctx.log.error(QString::fromUtf8(tunnel_log_lines::kOpenVpnUntrusted).arg(untrusted));
        view.showMessage(pick(kUntrustedToolFolder, ctx.window.chinese));
        view.setBarVisible(false);
        return;
    }

    view.setBarValue(kBarAtStart);
    bool started = false;
    try {
        started = OpenVPN::startTunnel(ctx, root, &ctx.tunnel.logSizeAtStart);
    } catch (const std::exception& e) {
        ctx.log.error(
            QString::fromUtf8(tunnel_log_lines::kTunnelStartFailed).arg(QString::fromLocal8Bit(e.what())));
    }
    if (!started) {
        view.showMessage(pick(kCheckPathAndFile, ctx.window.chinese));
        return;
    }
    if (ctx.tunnel.connectProgressTimer)
        ctx.tunnel.connectProgressTimer->start(ctx.timings.progressTick);
}

void checkConnectProgress(AppContext& ctx, ConnectionView& view) {
    try {
        ++ctx.tunnel.connectProgressTicks;
        // Ticks 1 to 49 move the bar from 51 to 99; from tick 50 on it stays there.
        if (ctx.tunnel.connectProgressTicks + kBarAtStart < 100)
            view.setBarValue(kBarAtStart + ctx.tunnel.connectProgressTicks);
        // Tested before the process query, so the wait ends even if that query throws on every
        // tick. With a limit of 60, tick 61 gives up.
        if (ctx.tunnel.connectProgressTicks > ctx.timings.progressTickLimit) {
            if (ctx.tunnel.connectProgressTimer)
                ctx.tunnel.connectProgressTimer->stop();
            view.showMessage(pick(kConnectionFailed, ctx.window.chinese));
            view.refreshLog();
            view.setBarVisible(false);
            return;
        }
        if (!OpenVPN::tunnelRunning(ctx))
            return;

        view.setBarValue(99);
        step_wait::pause(ctx.timings.verificationWait);
        // A running process is not yet a connection, so the log decides. With 3 checks there are
        // at most 2 retry pauses, none after the last; with 0 checks the tunnel counts as down.
        bool up = false;
        for (int check = 1; check <= ctx.timings.verificationChecks; ++check) {
            if (tunnelLogSaysConnected(ctx)) {
                up = true;
                break;
            }
            if (check < ctx.timings.verificationChecks)
                step_wait::pause(ctx.timings.verificationRetry);
        }
        if (!up)
            ctx.log.warning(QString::fromUtf8(tunnel_log_lines::kConnectTimedOut));
        ctx.tunnel.shared.tunnelUp = up;
        view.showIndicator(up);
        setPingAnswered(ctx, up);
        view.refreshLog();
        view.setBarVisible(false);
        if (ctx.tunnel.connectProgressTimer)
            ctx.tunnel.connectProgressTimer->stop();
    } catch (const std::exception& e) {
        // A failed process query leaves the timer running, so the next tick asks again.
        ctx.log.error(QString::fromUtf8(tunnel_log_lines::kProcessQueryFailed) +
                      QString::fromLocal8Bit(e.what()));
    }
}

void disconnectTunnel(AppContext& ctx, ConnectionView& view) {
    try {
        using clock = std::chrono::steady_clock;
        // Taken before the stop, so the time stopTunnel itself needs counts toward the limit.
        const auto begun = clock::now();
        OpenVPN::stopTunnel(ctx);
        for (;;) {
            view.showMessage(pick(kDisconnecting, ctx.window.chinese));
            // Asked before the limit is tested, so a process that has ended is reported as
            // disconnected however long the stop took.
            if (!OpenVPN::tunnelRunning(ctx)) {
                view.showMessage(pick(kDisconnected, ctx.window.chinese));
                ctx.tunnel.shared.tunnelUp = false;
                view.showIndicator(false);
                setPingAnswered(ctx, false);
                return;
            }
            if (clock::now() - begun > ctx.timings.disconnectWaitLimit) {
                view.showMessage(pick(kDisconnectFailed, ctx.window.chinese));
                return;
            }
        }
    } catch (const std::exception&) {
        ctx.log.error(QString::fromUtf8(tunnel_log_lines::kDisconnectFailed));
    }
}
