#pragma once

// The connection panel: its log view, its Connect and Disconnect buttons and the connect progress.
// Runs on the GUI thread.

struct AppContext;
class QObject;
class QTimer;

namespace tunnel {

// Refills the log view from OpenVPN's log and scrolls to its newest line; a log larger than
// 1000000 bytes is deleted once it has been shown.
void showOpenVpnLog(AppContext& ctx);

// Opens or closes the connection panel; opening refreshes the folder fields, the log view and the
// status indicator.
void toggleConnectionPanel(AppContext& ctx);

// The Connect and Disconnect buttons and the progress tick, on the window.
void connectTunnelOnWindow(AppContext& ctx);
void checkConnectProgressOnWindow(AppContext& ctx);
void disconnectTunnelOnWindow(AppContext& ctx);

// Binds `timer`'s timeout to checkConnectProgressOnWindow, in `context`; a timeout that falls in a step's
// wait runs nothing, so that no tick starts in the middle of a step.
void bindConnectProgressTick(AppContext& ctx, QTimer* timer, QObject* context);

// The progress tick's timer: `ctx.tunnel.connectProgressTimer`, created (parented to the window) and bound to
// checkConnectProgressOnWindow when there is none yet.
QTimer* ensureProgressTimer(AppContext& ctx);

} // namespace tunnel
