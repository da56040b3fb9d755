#pragma once

// The widget side of the tunnel: the status indicator, the connection panel with its log view, and
// the handlers the window's controls and the start-up code call. Everything here runs on the GUI
// thread.

struct AppContext;
class QObject;
class QTimer;

// The status indicator: the settings button's picture and, for down always and for up when
// `show_text`, the state text in the user tab's message label.
void showTunnelState(AppContext& ctx, bool connected, bool show_text = false);

// Refills the log view from OpenVPN's log and scrolls to its newest line; a log larger than
// 1000000 bytes is deleted once it has been shown.
void showOpenVpnLog(AppContext& ctx);

// Opens or closes the connection panel; opening refreshes the folder fields, the log view and the
// status indicator.
void toggleConnectionPanel(AppContext& ctx);

// The Connect and Disconnect buttons and the progress tick, on the window.
void connectTunnel(AppContext& ctx);
void checkConnectProgress(AppContext& ctx);
void disconnectTunnel(AppContext& ctx);

// Binds `timer`'s timeout to checkConnectProgress, in `context`; a timeout that falls in a step's wait
// runs nothing, so that no tick starts in the middle of a step.
void connectProgressTick(AppContext& ctx, QTimer* timer, QObject* context);

// The progress tick's timer: `ctx.connectProgressTimer`, created (parented to the window) and bound to
// checkConnectProgress when there is none yet.
QTimer* ensureProgressTimer(AppContext& ctx);

// Start-up, once the window is shown: starts the heartbeat thread and arms the first status poll,
// whose indicator updates reach the window on the GUI thread.
void startHeartbeat(AppContext& ctx);

// After the event loop has ended, before the window is destroyed: stops the heartbeat and the status
// poll and waits for both to finish.
void waitForHeartbeat(AppContext& ctx);
