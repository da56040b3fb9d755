#pragma once

#include "proxy.h"

#include <QString>
#include <array>

// Values a deployment sets: where each region's service listens, how its certificate is trusted,
// its web portal, and the address that answers ping at the far end of the tunnel. Built-in
// defaults, overridden by "Parameter/deployment.json".
struct RegionEndpoint {
    QString serviceAddress;  // dotted IPv4
    QString portalHost;      // web-portal host name
    QString trustAnchorFile; // CA bundle (PEM) the service's certificate must chain to; relative to
                             // the install root unless absolute
    QString serverName;      // name the service's certificate must carry
};

struct DeploymentSettings {
    static constexpr int kRegionCount = 3; // 0 China, 1 Europe, 2 South-East Asia
    std::array<RegionEndpoint, kRegionCount> regions;
    quint16 servicePort = 8092;
    QString tunnelServerAddress = QStringLiteral("10.8.0.1");
    // Whether the tunnel may carry all of the computer's traffic and its name service: the served
    // profile may then redirect the default gateway or set DNS, and the tunnel server may push it.
    // An HMI remote-access client needs the device networks only, so this is off unless the
    // deployment turns it on.
    bool fullTunnel = false;
    ProxySetting proxy; // how the service and the tunnel reach the outside
};
