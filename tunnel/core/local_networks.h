#pragma once

// The IPv4 networks this computer is on, as the system lists its interfaces: those that are up,
// without loopback and without tunnel adapters (OpenVPN's own, or another VPN's), whose networks are
// the tunnel's business rather than the local network's.

#include "tunnel_diagnosis.h"

#include <QList>

namespace tunnel {

QList<LocalNetwork> localNetworks();

} // namespace tunnel
