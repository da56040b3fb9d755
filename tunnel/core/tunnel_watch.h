#pragma once

// The watch over the tunnel: the heartbeat thread and the status poll, which carries a change of the
// heartbeat's ping flag into the tunnel flag and hands the status indicator update to the GUI thread.
// No widgets.

#include "heartbeat.h"

#include <functional>

struct AppContext;
struct CrossThreadFlags;
class QObject;

namespace tunnel {

// Applies a tunnel state to the status indicator; runs on the GUI thread.
using IndicatorUpdate = std::function<void(bool connected)>;

// What the heartbeat thread uses of the context: the cross-thread flags, the platform's ping, the log.
HeartbeatLinks heartbeatLinks(AppContext& ctx);

// One run of the status poll, on the poll's thread, where it touches only `flags`: unless a login
// runs, a heartbeat flag that differs from the tunnel flag is copied into it and `update` is queued
// to `guiReceiver`'s thread. The poll's timer then arms the next run unless the window is closing.
void pollTunnelStatus(CrossThreadFlags& flags, QObject* guiReceiver, const IndicatorUpdate& update);

// Start-up: creates and starts the heartbeat thread (`ctx.tunnel.heartbeatThread`) and arms the
// first status poll (`ctx.tunnel.statusPollTimer`, a single-shot timer on a thread of its own; the
// poll reaches only the cross-thread flags, its own timer and `update`). A failure is logged; the
// window then works without tunnel watching. False on failure.
bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update);

// While a login runs, the status poll leaves the tunnel flag alone.
void setLoginRunning(CrossThreadFlags& flags, bool running);

// The tunnel no longer counts as up (a sign-out ended it); the status indicator is the caller's.
void countTunnelDown(CrossThreadFlags& flags);

// The window is closing: the tunnel no longer counts as answering, the heartbeat is asked to stop,
// and the status poll arms no next run.
void stopWatchingForClose(TunnelState& tunnel);

// After the event loop has ended: stops both activities (if the close handler has not already)
// and waits for them to finish. The heartbeat's pause wakes at once; a ping still running after a
// moment is ended, as the close handler does, so this returns promptly.
void waitHeartbeatAndPoll(TunnelState& tunnel, platform::Platform& platform);

} // namespace tunnel
