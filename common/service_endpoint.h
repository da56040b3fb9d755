#pragma once

#include "deployment.h"

#include <QString>
#include <chrono>
#include <memory>

struct ProxyState;

// The region service one exchange talks to, as a value: its address, the deployment that gives its
// port and says how its certificate is trusted, the folder that relative trust anchors are found in,
// the limit of each network step, and the proxy of the run (none: a direct connection), whose state
// a connection updates with what it learnt of the proxy.
struct ServiceEndpoint {
    QString address;
    DeploymentSettings deployment;
    QString installRoot;
    std::chrono::milliseconds limit{0};
    std::shared_ptr<ProxyState> proxy{};
};
