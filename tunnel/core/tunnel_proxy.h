#pragma once

// The tunnel through the proxy the service connections use: OpenVPN's own "--http-proxy" on its
// command line, never in the served configuration (the configuration check refuses proxy options
// there), with the proxy login in a file only administrators may read.

#include "proxy.h"

#include <QByteArray>
#include <QString>

namespace tunnel::via_proxy {

// "http-proxy-auth.txt" in the config folder of `openvpnRoot`, forward slashes.
QString authFilePath(const QString& openvpnRoot);

// The file OpenVPN reads the proxy login from: the user name and the password, one line each.
QByteArray authFileContent(const ProxyCredentials& credentials);

// Whether OpenVPN can carry every connection of the client configuration through an HTTP proxy:
// each remote is TCP, by its own protocol or the configuration's "proto" (UDP when none is given).
// False for a configuration that cannot be read.
bool tunnelCanUseProxy(const QByteArray& clientConfig);

// The options that send the tunnel through `server`: "--http-proxy <host> <port>", and with an
// `authFile` that file and "basic". Empty for an unset server.
QString httpProxyOptions(const ProxyServer& server, const QString& authFile);

} // namespace tunnel::via_proxy
