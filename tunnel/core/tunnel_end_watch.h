#pragma once

// The end of the OpenVPN this program started, followed as it happens: the backend waits on the held
// process, and the GUI thread learns of the end at once, so a tunnel that counted as up shows down
// within a moment instead of after the heartbeat's next unanswered ping. No widgets.

#include <QtGlobal>

class AppLog;
struct TunnelState;
namespace platform {
class Platform;
}

namespace tunnel {

// Right after a start: the end of `tunnel.openVpn` reaches tunnelProcessEnded on the GUI thread.
void followTunnelProcessEnd(TunnelState& tunnel, platform::Platform& platform, AppLog& log);

// The end of start number `start` (tunnel.openVpnStarts when it began), on the GUI thread. An end
// that the program asked for (endStartedOpenVpn), or of an earlier start, changes nothing. Otherwise
// it is logged, and a tunnel that counted as up counts as down: the tunnel flag and the ping flag
// are cleared and the indicator update (tunnel.indicatorUpdate) is handed the new state.
void tunnelProcessEnded(TunnelState& tunnel, platform::Platform& platform, AppLog& log, quint64 start);

} // namespace tunnel
