#include "tunnel_watch.h"

#include "app_context.h"
#include "heartbeat.h"
#include "tunnel_log_lines.h"

#include <QTimer>

#include <exception>
#include <memory>

namespace tunnel {

namespace {

// How long the wait at exit lets a running ping finish before it ends it.
constexpr std::chrono::milliseconds kStragglingPing{300};

// Owns a thread; releasing it asks the thread to end and waits until it has.
struct QuitAndWait {
    void operator()(QThread* thread) const {
        thread->quit();
        thread->wait();
        delete thread;
    }
};
using ThreadHolder = std::unique_ptr<QThread, QuitAndWait>;

} // namespace

HeartbeatLinks heartbeatLinks(AppContext& ctx) {
    return HeartbeatLinks{ctx.tunnel.shared, ctx.platform, ctx.log};
}

void pollTunnelStatus(CrossThreadFlags& flags, QObject* guiReceiver, const IndicatorUpdate& update) {
    if (flags.loginRunning)
        return;
    const bool alive = pingAnswered(flags);
    if (flags.tunnelUp != alive) {
        flags.tunnelUp = alive;
        if (guiReceiver && update)
            QMetaObject::invokeMethod(
                guiReceiver, [update, alive] { update(alive); }, Qt::QueuedConnection);
    }
}

void setLoginRunning(CrossThreadFlags& flags, bool running) {
    flags.loginRunning = running;
}

void countTunnelDown(CrossThreadFlags& flags) {
    flags.tunnelUp = false;
}

void stopWatchingForClose(TunnelState& tunnel) {
    setPingAnswered(tunnel.shared, false);
    requestHeartbeatStop(tunnel);
    tunnel.shared.closing = true;
}

bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update) {
    try {
        ThreadHolder heartbeat(new HeartbeatThread(heartbeatLinks(ctx), ctx.deployment.tunnelServerAddress,
                                                   QStringLiteral("VPNHeartping"),
                                                   ctx.timings.heartbeatPause));
        ThreadHolder pollThread(new QThread);
        pollThread->setObjectName(QStringLiteral("VPNStatusPoll"));

        auto* poll = new QTimer;
        poll->setSingleShot(true);
        poll->moveToThread(pollThread.get());
        // What the poll's thread touches: the atomic flags, its own timer, and the values copied here.
        CrossThreadFlags& flags = ctx.tunnel.shared;
        const auto interval = ctx.timings.statusPoll;
        QObject::connect(poll, &QTimer::timeout, poll, [&flags, poll, interval, guiReceiver, update] {
            pollTunnelStatus(flags, guiReceiver, update);
            if (!flags.closing)
                poll->start(interval);
        });
        // The timer lives on the poll thread and is deleted there when the thread ends.
        QObject::connect(pollThread.get(), &QThread::finished, poll, &QObject::deleteLater);

        // Delivered once the poll thread runs its event loop.
        QMetaObject::invokeMethod(
            poll, [poll, interval] { poll->start(interval); }, Qt::QueuedConnection);

        ctx.tunnel.heartbeatThread = heartbeat.get();
        ctx.tunnel.statusPollTimer = poll;
        heartbeat->start();
        pollThread->start();
        HeartbeatThread* pinger = static_cast<HeartbeatThread*>(heartbeat.release());
        pollThread.release();
        ctx.tunnel.networkWatch = ctx.platform.watchNetworkChanges([pinger] { pinger->pingNow(); });
        return true;
    } catch (const std::exception& e) {
        ctx.tunnel.heartbeatThread = nullptr;
        ctx.tunnel.statusPollTimer = nullptr;
        ctx.log.error(QString::fromUtf8(log_lines::kWatchStartFailed).arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

void waitHeartbeatAndPoll(TunnelState& tunnel, platform::Platform& platform) {
    tunnel.shared.closing = true;
    tunnel.networkWatch.reset(); // before the heartbeat it wakes goes

    requestHeartbeatStop(tunnel);
    if (tunnel.statusPollTimer) {
        // The timer belongs to the poll's thread: forget it only once that thread has ended.
        ThreadHolder pollThread(tunnel.statusPollTimer->thread());
        pollThread.reset();
        tunnel.statusPollTimer = nullptr;
    }
    if (tunnel.heartbeatThread) {
        // The thread ends at once unless it is inside a ping: end that ping as the close does, in
        // case it started after the close had ended the running one.
        if (!tunnel.heartbeatThread->wait(static_cast<unsigned long>(kStragglingPing.count())))
            platform.cancelPing();
        ThreadHolder heartbeat(tunnel.heartbeatThread);
        tunnel.heartbeatThread = nullptr;
        heartbeat.reset();
    }
}

} // namespace tunnel
