#include "heartbeat.h"

#include "app_context.h"
#include "ping_output.h"
#include "platform.h"
#include "tunnel_log_lines.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <exception>

HeartbeatThread::HeartbeatThread(AppContext& ctx, const QString& name_, std::chrono::milliseconds pingPause_,
                                 QObject* parent)
    : QThread(parent), name(name_), pingPause(pingPause_), m_ctx(ctx),
      m_address(ctx.deployment.tunnelServerAddress) {
    setObjectName(name);
}

void HeartbeatThread::wake() {
    QMutexLocker lock(&m_mutex);
    m_wakeUp.wakeAll();
}

void HeartbeatThread::pingNow() {
    QMutexLocker lock(&m_mutex);
    m_pingNow = true;
    m_wakeUp.wakeAll();
}

void HeartbeatThread::run() {
    pingUntilStopped(pingPause);
}

void HeartbeatThread::pingUntilStopped(std::chrono::milliseconds pause) {
    // The flag is also looked at before a ping, so that a stop set just after a pause does not
    // start one more ping (which can take many seconds when nothing answers).
    while (!m_ctx.tunnel.shared.heartbeatStopRequested) {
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
    while (!m_ctx.tunnel.shared.heartbeatStopRequested) {
        if (m_pingNow) {
            m_pingNow = false;
            return;
        }
        if (!m_wakeUp.wait(&m_mutex, deadline))
            return; // the pause is over
    }
}

void setPingAnswered(AppContext& ctx, bool alive) {
    ctx.tunnel.shared.pingAnswered = alive;
}

bool pingAnswered(AppContext& ctx) {
    return ctx.tunnel.shared.pingAnswered;
}

void requestHeartbeatStop(AppContext& ctx) {
    ctx.tunnel.shared.heartbeatStopRequested = true;
    if (auto* heartbeat = qobject_cast<HeartbeatThread*>(ctx.tunnel.heartbeatThread))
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
