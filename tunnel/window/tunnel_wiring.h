#pragma once

struct AppContext;

namespace tunnel {

// The tunnel's rows of the start-up connections: the settings button opens the connection panel,
// Connect and Disconnect start and stop the tunnel, and the progress tick runs checkConnectProgressOnWindow.
void connectTunnelHandlers(AppContext& ctx);

} // namespace tunnel
