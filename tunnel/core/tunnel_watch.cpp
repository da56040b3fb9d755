#include "tunnel_watch.h"

#include "app_context.h"
#include "heartbeat.h"

#include <QTimer>

#include <exception>
#include <memory>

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

void pollTunnelStatus(AppContext& ctx, QObject* guiReceiver, const IndicatorUpdate& update) {
    if (!ctx.tunnel.shared.loginRunning) {
        const bool alive = pingAnswered(ctx);
        if (ctx.tunnel.shared.tunnelUp != alive) {
            ctx.tunnel.shared.tunnelUp = alive;
            if (guiReceiver && update)
                QMetaObject::invokeMethod(
                    guiReceiver, [update, alive] { update(alive); }, Qt::QueuedConnection);
        }
    }
    if (!ctx.tunnel.shared.closing && ctx.tunnel.statusPollTimer)
        ctx.tunnel.statusPollTimer->start(ctx.timings.statusPoll);
}

bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update) {
    try {
        ThreadHolder heartbeat(
            new HeartbeatThread(ctx, QStringLiteral("VPNHeartping"), ctx.timings.heartbeatPause));
        ThreadHolder pollThread(new QThread);
        pollThread->setObjectName(QStringLiteral("VPNStatusPoll"));

        auto* poll = new QTimer;
        poll->setSingleShot(true);
        poll->moveToThread(pollThread.get());
        QObject::connect(poll, &QTimer::timeout, poll,
                         [&ctx, guiReceiver, update] { pollTunnelStatus(ctx, guiReceiver, update); });
        // The timer lives on the poll thread and is deleted there when the thread ends.
        QObject::connect(pollThread.get(), &QThread::finished, poll, &QObject::deleteLater);

        // Delivered once the poll thread runs its event loop.
        const auto firstRun = ctx.timings.statusPoll;
        QMetaObject::invokeMethod(
            poll, [poll, firstRun] { poll->start(firstRun); }, Qt::QueuedConnection);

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
        ctx.log.error(
            QStringLiteral("heart beat thread set error : %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

void waitHeartbeatAndPoll(AppContext& ctx) {
    ctx.tunnel.shared.closing = true;
    ctx.tunnel.networkWatch.reset(); // before the heartbeat it wakes goes

    requestHeartbeatStop(ctx);
    if (ctx.tunnel.statusPollTimer) {
        // The poll reads ctx.tunnel.statusPollTimer on its own thread: forget it only once that thread has
        // ended.
        ThreadHolder pollThread(ctx.tunnel.statusPollTimer->thread());
        pollThread.reset();
        ctx.tunnel.statusPollTimer = nullptr;
    }
    if (ctx.tunnel.heartbeatThread) {
        // The thread ends at once unless it is inside a ping: end that ping as the close does, in
        // case it started after the close had ended the running one.
        if (!ctx.tunnel.heartbeatThread->wait(static_cast<unsigned long>(kStragglingPing.count())))
            ctx.platform.cancelPing();
        ThreadHolder heartbeat(ctx.tunnel.heartbeatThread);
        ctx.tunnel.heartbeatThread = nullptr;
        heartbeat.reset();
    }
}
