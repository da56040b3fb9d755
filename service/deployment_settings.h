#pragma once

#include "deployment.h"

#include <QString>

class AppLog;

namespace service {

// The deployment's values: the region table (service address, portal host, trust anchor, expected
// server name) and the tunnel's server address. Built-in placeholders point every region at this
// machine, so that a build without a deployment file never talks to anything else; a deployment
// overrides them with "Parameter/deployment.json" in the install root:
//
//   {"regions": [{"serviceAddress": "203.0.113.10", "portalHost": "portal.example.com",
//                 "trustAnchor": "Parameter/region-ca.pem", "serverName": "region.example.com"},
//                null,
//                {...}],
//    "tunnelServerAddress": "10.8.0.1",
//    "fullTunnel": false,
//    "proxy": "proxy.example.com:3128"}
//
// "proxy" says how the service and the tunnel reach the outside: "system" (the default) through the
// proxy the system is set to use, "none" always directly, "host:port" through that HTTP proxy.
// Every key is optional: a missing key, or null in place of a region, keeps the built-in value.
// Regions are by index (0 China, 1 Europe, 2 South-East Asia). Addresses are dotted IPv4; a
// relative trust anchor is taken from the install root. "fullTunnel" true lets the tunnel take the
// default route and the name service (off by default). The service port is not configurable.
DeploymentSettings builtInDeploymentSettings();

// Reads `filePath` over `settings`. On any error (unreadable file, bad JSON, a wrong type, an
// unknown key, an address that is not dotted IPv4) `settings` is left unchanged, `error` says why,
// and the result is false.
bool readDeploymentFile(const QString& filePath, DeploymentSettings& settings, QString* error);

// "Parameter/deployment.json" under the install root (the working directory when none is set).
QString deploymentFilePath(const QString& installRoot);

// The built-in values, overridden by the deployment file of `installRoot` when there is one. A file
// that cannot be used is logged as an error and ignored as a whole.
DeploymentSettings loadDeployment(const QString& installRoot, AppLog& log);

// Dotted-quad IPv4 text, four decimal parts of at most three digits each, each at most 255.
bool isDottedIpv4(const QString& text);

} // namespace service
