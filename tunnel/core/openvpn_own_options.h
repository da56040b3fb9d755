#pragma once

// The options the program itself gives OpenVPN ahead of the served client configuration. OpenVPN
// applies pull filters in the order given and stops at the first match, so filters given before
// "--config" cannot be undone by anything the configuration or the tunnel server says.

#include <QString>
#include <QStringList>

namespace tunnel::own_options {

// The pushed options the program drops, each as the start of the pushed text. With `fullTunnel`
// (the deployment's own setting) the server may still take the default route and the name service.
QStringList ignoredPushes(bool fullTunnel);

// The command-line options ahead of "--config": one "--pull-filter ignore" for each ignored push,
// each text in double quotes.
QString leadingOptions(bool fullTunnel);

} // namespace tunnel::own_options
