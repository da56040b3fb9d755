#pragma once

#include "deployment.h"

#include <QString>
#include <chrono>

// The region service one exchange talks to, as a value: its address, the deployment that gives its
// port and says how its certificate is trusted, the folder that relative trust anchors are found in,
// and the limit of each network step.
struct ServiceEndpoint {
    QString address;
    DeploymentSettings deployment;
    QString installRoot;
    std::chrono::milliseconds limit{0};
};
