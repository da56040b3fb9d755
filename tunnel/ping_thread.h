#pragma once

// The heartbeat: a thread that pings the tunnel's server again and again and keeps the outcome in
// the heartbeat flag, and the status poll that carries a change of that flag into the tunnel flag
// and hands the status indicator update to the GUI thread. No widgets.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <functional>

struct AppContext;
class QObject;

// The heartbeat thread. Its fields are set once, before it starts.
class HeartbeatThread final : public QThread {
    Q_OBJECT
public:
    HeartbeatThread(AppContext& ctx, int threadID, const QString& name, std::chrono::milliseconds sleeptime,
                    QObject* parent = nullptr);

    const int threadID;
    const QString name;
    const std::chrono::milliseconds sleeptime; // pause between two pings

    // Cuts the current pause short; the loop ends there when the stop flag is set.
    void wake();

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
};

// A new heartbeat thread, not started.
HeartbeatThread* newHeartbeatThread(AppContext& ctx, int threadID, const QString& name,
                                    std::chrono::milliseconds sleeptime);

void setPingAnswered(AppContext& ctx, bool alive);
bool pingAnswered(AppContext& ctx);
// Sets the stop flag and wakes the heartbeat thread from its pause.
void requestHeartbeatStop(AppContext& ctx);

// One ping of `address`: sets the heartbeat flag from its outcome; a failure or an output without a
// loss figure is logged and counts as down.
void pingOnce(AppContext& ctx, const QString& address);

// Applies a tunnel state to the status indicator; runs on the GUI thread.
using IndicatorUpdate = std::function<void(bool connected)>;

// One run of the status poll: unless a login runs, a heartbeat flag that differs from the tunnel
// flag is copied into it and `update` is queued to `guiReceiver`'s thread; then, unless the window
// is closing, the next run is armed in `ctx.statusPollTimer`.
void pollTunnelStatus(AppContext& ctx, QObject* guiReceiver, const IndicatorUpdate& update);

// Start-up: creates and starts the heartbeat thread (`ctx.heartbeatThread`) and arms the first status poll
// (`ctx.statusPollTimer`, a single-shot timer on a thread of its own). A failure is logged; the window
// then works without tunnel watching. False on failure.
bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update);

// After the event loop has ended: stops both activities (if the close handler has not already)
// and waits for them to finish. The heartbeat's pause wakes at once; a ping still running after a
// moment is ended, as the close handler does, so this returns promptly.
void waitHeartbeatAndPoll(AppContext& ctx);
