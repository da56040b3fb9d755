#pragma once

// The status indicator (the settings button's picture and the state text) and the watch that keeps
// it current. Runs on the GUI thread.

struct AppContext;

namespace tunnel {

// The status indicator: the settings button's picture and the state text in the user tab's message
// label.
void showTunnelState(AppContext& ctx, bool connected);
// The state the indicator shows, as assistive technology reads it (the settings button's
// description), in the current language; again after a language switch.
void describeTunnelState(AppContext& ctx);

// Start-up, once the window is shown: starts the heartbeat thread and arms the first status poll
// (startHeartbeatAndPoll), whose indicator updates reach the window on the GUI thread. After the
// event loop, waitHeartbeatAndPoll ends both.
void startHeartbeatAndPollOnWindow(AppContext& ctx);

} // namespace tunnel
