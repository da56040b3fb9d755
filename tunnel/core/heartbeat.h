#pragma once

// The heartbeat: a thread that pings the tunnel's server again and again and keeps the outcome in
// the ping flag of the cross-thread flags. No widgets.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <chrono>

class AppLog;
struct CrossThreadFlags;
struct TunnelState;
namespace platform {
class Platform;
}

namespace tunnel {

// All that the heartbeat thread reaches besides its own fields. The flags it shares with the GUI
// thread and the status poll are atomic; of the platform it calls only runPing (one ping at a time:
// this thread's, which the GUI thread may end with cancelPing) and decodeLegacyCodePage, which keeps
// no state; the log serialises its records under its own mutex.
struct HeartbeatLinks {
    CrossThreadFlags& flags;
    platform::Platform& pinger;
    AppLog& log;
};

// The heartbeat thread. Its fields are set once, before it starts.
class HeartbeatThread final : public QThread {
    Q_OBJECT
public:
    // Pings `address` (the tunnel's server, fixed for the life of the thread).
    HeartbeatThread(HeartbeatLinks links, const QString& address, const QString& name,
                    std::chrono::milliseconds pingPause, QObject* parent = nullptr);

    const QString name;
    const std::chrono::milliseconds pingPause; // between two pings

    // Both are safe from any thread (the network watch calls pingNow on its own).
    // Cuts the current pause short; the loop ends there when the stop flag is set.
    void wake();
    // The network changed or the computer woke: the next ping comes at once, not after the pause
    // (cuts the current pause short, or skips the next one when a ping is under way).
    void pingNow();

protected:
    void run() override;

private:
    void pingUntilStopped(std::chrono::milliseconds pause);
    // Waits `duration`, or less when `wake` is called with the stop flag set.
    void pauseUnlessStopped(std::chrono::milliseconds duration);

    const HeartbeatLinks m_links;
    const QString m_address;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_pingNow = false; // under m_mutex
};

void setPingAnswered(CrossThreadFlags& flags, bool alive);
bool pingAnswered(const CrossThreadFlags& flags);
// Sets the stop flag and wakes the heartbeat thread (`tunnel.heartbeatThread`) from its pause.
void requestHeartbeatStop(TunnelState& tunnel);

// One ping of `address`: sets the ping flag from its outcome; a failure or an output without a
// loss figure is logged and counts as down.
void pingOnce(const HeartbeatLinks& links, const QString& address);

} // namespace tunnel
