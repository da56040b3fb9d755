#pragma once

// The status indicator (the settings button's picture and the state text) and the watch that keeps
// it current. Runs on the GUI thread.

struct AppContext;

// The status indicator: the settings button's picture and, for down always and for up when
// `showText`, the state text in the user tab's message label.
void showTunnelState(AppContext& ctx, bool connected, bool showText = false);
// The state the indicator shows, as assistive technology reads it (the settings button's
// description), in the current language; again after a language switch.
void describeTunnelState(AppContext& ctx);

// Start-up, once the window is shown: starts the heartbeat thread and arms the first status poll,
// whose indicator updates reach the window on the GUI thread.
void startHeartbeat(AppContext& ctx);

// After the event loop has ended, before the window is destroyed: stops the heartbeat and the status
// poll and waits for both to finish.
void waitForHeartbeat(AppContext& ctx);
