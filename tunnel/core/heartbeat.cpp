#include "heartbeat.h"

#include "app_context.h"
#include "ping_output.h"
#include "platform.h"
#include "tunnel_log_lines.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <exception>

namespace tunnel {

HeartbeatThread::HeartbeatThread(HeartbeatLinks links, const QString& address, const QString& name_,
                                 std::chrono::milliseconds pingPause_, QObject* parent)
    : QThread(parent), name(name_), pingPause(pingPause_), m_links(links), m_address(address) {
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
    while (!m_links.flags.heartbeatStopRequested) {
        pingOnce(m_links, m_address);
        pauseUnlessStopped(pause);
    }
}

void HeartbeatThread::pauseUnlessStopped(std::chrono::milliseconds duration) {
    // Sleeps on the condition alone: the thread wakes when the pause is over or when `wake` is
    // called, and not in between, so an idle program costs the system nothing here. The flag is
    // read under the mutex that `wake` takes, so a stop set before the wait begins is not missed.
    const QDeadlineTimer deadline(duration.count());
    QMutexLocker lock(&m_mutex);
    while (!m_links.flags.heartbeatStopRequested) {
        if (m_pingNow) {
            m_pingNow = false;
            return;
        }
        if (!m_wakeUp.wait(&m_mutex, deadline))
            return; // the pause is over
    }
}

void setPingAnswered(CrossThreadFlags& flags, bool alive) {
    flags.pingAnswered = alive;
}

bool pingAnswered(const CrossThreadFlags& flags) {
    return flags.pingAnswered;
}

void requestHeartbeatStop(TunnelState& tunnel) {
    tunnel.shared.heartbeatStopRequested = true;
    if (auto* heartbeat = qobject_cast<HeartbeatThread*>(tunnel.heartbeatThread))
        heartbeat->wake();
}

void pingOnce(const HeartbeatLinks& links, const QString& address) {
    QString error;
    bool alive = false;
    try {
        const auto output = links.pinger.runPing(address.toStdString());
        QString text;
        if (!output.ok) {
            error = QString::fromStdString(output.error);
        } else if (decodePingOutput(links.pinger, output.value, &text, &error)) {
            const PingVerdict verdict = judgePingOutput(text, kSystemPingFormat);
            alive = verdict.alive;
            error = verdict.error;
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        alive = false;
    }
    if (!error.isEmpty())
        links.log.error(QString::fromUtf8(log_lines::kPingFailed) + error);
    setPingAnswered(links.flags, alive);
}

} // namespace tunnel
