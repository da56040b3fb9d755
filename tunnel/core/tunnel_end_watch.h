#pragma once

// The end of the OpenVPN this program started, followed as it happens: the backend waits on the held
// process, and the GUI thread learns of the end at once, so a tunnel that counted as up shows down
// within a moment instead of after the heartbeat's next unanswered ping. No widgets.

#include <QtGlobal>

struct AppContext;

namespace tunnel {

// Right after a start: the end of `ctx.tunnel.openVpn` reaches tunnelProcessEnded on the GUI thread.
void followTunnelProcessEnd(AppContext& ctx);

// The end of start number `start` (ctx.tunnel.openVpnStarts when it began), on the GUI thread. An end
// that the program asked for (the kill step), or of an earlier start, changes nothing. Otherwise
// it is logged, and a tunnel that counted as up counts as down: the tunnel flag and the ping flag
// are cleared and the indicator update (ctx.tunnel.indicatorUpdate) is handed the new state.
void tunnelProcessEnded(AppContext& ctx, quint64 start);

} // namespace tunnel
