#pragma once

// The watch over the tunnel: the heartbeat thread and the status poll, which carries a change of the
// heartbeat's ping flag into the tunnel flag and hands the status indicator update to the GUI thread.
// No widgets.

#include <functional>

struct AppContext;
class QObject;

// Applies a tunnel state to the status indicator; runs on the GUI thread.
using IndicatorUpdate = std::function<void(bool connected)>;

// One run of the status poll: unless a login runs, a heartbeat flag that differs from the tunnel
// flag is copied into it and `update` is queued to `guiReceiver`'s thread; then, unless the window
// is closing, the next run is armed in `ctx.tunnel.statusPollTimer`.
void pollTunnelStatus(AppContext& ctx, QObject* guiReceiver, const IndicatorUpdate& update);

// Start-up: creates and starts the heartbeat thread (`ctx.tunnel.heartbeatThread`) and arms the first status
// poll
// (`ctx.tunnel.statusPollTimer`, a single-shot timer on a thread of its own). A failure is logged; the window
// then works without tunnel watching. False on failure.
bool startHeartbeatAndPoll(AppContext& ctx, QObject* guiReceiver, IndicatorUpdate update);

// After the event loop has ended: stops both activities (if the close handler has not already)
// and waits for them to finish. The heartbeat's pause wakes at once; a ping still running after a
// moment is ended, as the close handler does, so this returns promptly.
void waitHeartbeatAndPoll(AppContext& ctx);
