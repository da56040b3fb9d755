#pragma once

// The heartbeat: a thread that pings the tunnel's server again and again and keeps the outcome in
// the ping flag of the cross-thread flags. No widgets.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <chrono>

struct AppContext;

// The heartbeat thread. Its fields are set once, before it starts.
class HeartbeatThread final : public QThread {
    Q_OBJECT
public:
    HeartbeatThread(AppContext& ctx, const QString& name, std::chrono::milliseconds pingPause,
                    QObject* parent = nullptr);

    const QString name;
    const std::chrono::milliseconds pingPause; // between two pings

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

    AppContext& m_ctx;
    const QString m_address; // the tunnel's server, fixed for the life of the thread
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_pingNow = false; // under m_mutex
};

void setPingAnswered(AppContext& ctx, bool alive);
bool pingAnswered(AppContext& ctx);
// Sets the stop flag and wakes the heartbeat thread from its pause.
void requestHeartbeatStop(AppContext& ctx);

// One ping of `address`: sets the ping flag from its outcome; a failure or an output without a
// loss figure is logged and counts as down.
void pingOnce(AppContext& ctx, const QString& address);
