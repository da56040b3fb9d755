#pragma once

// Bringing the tunnel up and down at the user's request and deciding whether it is up. The steps
// report to a ConnectionView; the window's own view is in connection_panel.cpp, tests use a recording one.

#include <QString>

struct AppContext;
class AppLog;
struct TunnelState;
namespace platform {
class Platform;
}

namespace tunnel {

class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    // The user tab's message label; the empty text clears it.
    virtual void showMessage(const QString& text) = 0;
    virtual void setBarVisible(bool visible) = 0;
    virtual void setBarValue(int value) = 0;
    // The status indicator, with its state text.
    virtual void showIndicator(bool connected) = 0;
    // Refills the log view from OpenVPN's log.
    virtual void refreshLog() = 0;
};

// The steps of a start, which the window's Connect runs (connectTunnelOnWindow): path tests,
// startTunnel, then the progress tick (`ctx.tunnel.connectProgressTimer`, which must exist and run
// runConnectProgressTick on each timeout).
void runConnect(AppContext& ctx, ConnectionView& view);

// The steps of one progress tick: gives up at the tick after the limit; once "openvpn" runs, verifies the log
// and sets the tunnel flag, the indicator and the ping flag from it.
void runConnectProgressTick(AppContext& ctx, ConnectionView& view);

// The steps of a stop, which the window's Disconnect runs: stopTunnel, then a short wait for the
// tunnel process to go.
void runDisconnect(AppContext& ctx, ConnectionView& view);

// The log check of the start being followed: only what OpenVPN appended since that start counts.
bool logOfThisStartSaysConnected(platform::Platform& platform, AppLog& log, const TunnelState& tunnel);

} // namespace tunnel
