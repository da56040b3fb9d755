#include "openvpn_own_options.h"

namespace tunnel::own_options {

QStringList ignoredPushes(bool fullTunnel) {
    // Always: how much OpenVPN logs (from verb 7 on it writes the data-channel and tls-auth keys and
    // a head of every packet into a log other users may read; mute hides what the log should
    // show), how routes and the adapter's address are set (route-method exe, ip-win32), and what
    // ends the tunnel from the server's side or cripples it (inactive, ping-exit, session-timeout
    // end OpenVPN for good; a tun-mtu of 68 leaves no room for the devices' traffic). "ping" and
    // "ping-restart" stay: the server's keepalive pushes them and a restart keeps the tunnel.
    QStringList pushes{QStringLiteral("verb"),
                       QStringLiteral("mute"),
                       QStringLiteral("route-method"),
                       QStringLiteral("ip-win32"),
                       QStringLiteral("inactive"),
                       QStringLiteral("ping-exit"),
                       QStringLiteral("session-timeout"),
                       QStringLiteral("tun-mtu")};
    if (fullTunnel)
        return pushes;
    // Without a full tunnel: the default route and the name service stay the computer's own. The
    // device networks come as routes of their own; "route 0" is every spelling of a route to the
    // 0.x network, the default route and its lower half among them, and the IPv6 routes are the
    // default and the pieces of it that redirect-gateway uses.
    pushes << QStringLiteral("redirect-gateway") << QStringLiteral("redirect-private")
           << QStringLiteral("route 0") << QStringLiteral("route 128.0.0.0 128.0.0.0")
           << QStringLiteral("route-ipv6 ::/") << QStringLiteral("route-ipv6 8000::/1")
           << QStringLiteral("route-ipv6 2000::/") << QStringLiteral("route-ipv6 3000::/4")
           << QStringLiteral("route-ipv6 fc00::/7") << QStringLiteral("dhcp-option") << QStringLiteral("dns")
           << QStringLiteral("block-outside-dns") << QStringLiteral("register-dns")
           << QStringLiteral("block-ipv6");
    return pushes;
}

QString leadingOptions(bool fullTunnel) {
    QStringList options;
    for (const QString& push : ignoredPushes(fullTunnel))
        options << QStringLiteral("--pull-filter ignore \"%1\"").arg(push);
    return options.join(QLatin1Char(' '));
}

} // namespace tunnel::own_options
