#include "ping_thread.h"

#include "app_context.h"
#include "ping_output.h"
#include "platform.h"
#include "tunnel_log_lines.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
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

HeartbeatThread::HeartbeatThread(AppContext& ctx, int threadID_, const QString& name_,
                                 std::chrono::milliseconds sleeptime_, QObject* parent)
    : QThread(parent), threadID(threadID_), name(name_), sleeptime(sleeptime_), m_ctx(ctx),
      m_address(ctx.deployment.tunnelServerAddress) {
    setObjectName(name);
}

void HeartbeatThread::wake() {
    QMutexLocker lock(&m_mutex);
    m_wakeUp.wakeAll();
}

void HeartbeatThread::run() {
    pingUntilStopped(sleeptime);
}

void HeartbeatThread::pingUntilStopped(std::chrono::milliseconds pause) {
    // The flag is also looked at before a ping, so that a stop set just after a pause does not
    // start one more ping (which can take many seconds when nothing answers).
    while (!m_ctx.heartbeat.stopRequested) {
        pingOnce(m_ctx, m_address);
        pauseUnlessStopped(pause);
    }
}

void HeartbeatThread::pauseUnlessStopped(std::chrono::milliseconds duration) {
    // Sleeps on the condition alone: the thread wakes when the pause is over or when `wake` is
    // called, and not in between, so an idle program costs the system nothing here. The flag is
    // read under the mutex that `wake` takes, so a stop set before the wait begins is not missed.
    const QDeadlineTimer deadline(duration.count());
    QMutexLocker lock(&m_mutex);
    while (!m_ctx.heartbeat.stopRequested) {
        if (!m_wakeUp.wait(&m_mutex, deadline))
            return; // the pause is over
    }
}

HeartbeatThread* newHeartbeatThread(AppContext& ctx, int threadID, const QString& name,
                                    std::chrono::milliseconds sleeptime) {
    return new HeartbeatThread(ctx, threadID, name, sleeptime);
}

void setPingAnswered(AppContext& ctx, bool alive) {
    ctx.heartbeat.lastPingAnswered = alive;
}

bool pingAnswered(AppContext& ctx) {
    return ctx.heartbeat.lastPingAnswered;
}

void requestHeartbeatStop(AppContext& ctx) {
    ctx.heartbeat.stopRequested = true;
    if (auto* heartbeat = qobject_cast<HeartbeatThread*>(ctx.heartbeatThread))
        heartbeat->wake();
}

void pingOnce(AppContext& ctx, const QString& address) {
    QString error;
    bool alive = false;
    try {
        const auto output = ctx.platform.runPing(address.toStdString());
        QString text;
        if (!output.ok) {
            error = QString::fromStdString(output.error);
        } else if (decodePingOutput(ctx.platform, output.value, &text, &error)) {
            const PingVerdict verdict = judgePingOutput(text, kSystemPingFormat);
            alive = verdict.alive;
            error = verdict.error;
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        alive = false;
    }
    if (!error.isEmpty())
        ctx.log.error(QString::fromUtf8(tunnel_log_lines::kPingFailed) + error);
    setPingAnswered(ctx, alive);
}

void pollTunnelStatus(AppContext& ctx, QObject* guiReceiver, const IndicatorUpdate& update) {
    if (!ctx.loginRunning) {
        const bool alive = pingAnswered(ctx);
        if (ctx.tunnelUp != alive) {
            ctx.tunnelUp = alive;
            if (guiReceiver && update)
                QMetaObject::invokeMethod(
                    guiReceiver, [update, alive] { update(alive); }, Qt::QueuedConnection);
        }
    }
    if (!ctx.closing && ctx.statusPollTimer)
        ctx.statusPollTimer->start(ctx.timings.statusPoll);
}

bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update) {
    try {
        ThreadHolder heartbeat(
            newHeartbeatThread(ctx, 1, QStringLiteral("VPNHeartping"), ctx.timings.heartbeatPause));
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

        ctx.heartbeatThread = heartbeat.get();
        ctx.statusPollTimer = poll;
        heartbeat->start();
        pollThread->start();
        heartbeat.release();
        pollThread.release();
        return true;
    } catch (const std::exception& e) {
        ctx.heartbeatThread = nullptr;
        ctx.statusPollTimer = nullptr;
        ctx.log.error(
            QStringLiteral("heart beat thread set error : %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

void waitHeartbeatAndPoll(AppContext& ctx) {
    ctx.closing = true;
    requestHeartbeatStop(ctx);
    if (ctx.statusPollTimer) {
        // The poll reads ctx.statusPollTimer on its own thread: forget it only once that thread has ended.
        ThreadHolder pollThread(ctx.statusPollTimer->thread());
        pollThread.reset();
        ctx.statusPollTimer = nullptr;
    }
    if (ctx.heartbeatThread) {
        // The thread ends at once unless it is inside a ping: end that ping as the close does, in
        // case it started after the close had ended the running one.
        if (!ctx.heartbeatThread->wait(static_cast<unsigned long>(kStragglingPing.count())))
            ctx.platform.cancelPing();
        ThreadHolder heartbeat(ctx.heartbeatThread);
        ctx.heartbeatThread = nullptr;
        heartbeat.reset();
    }
}
