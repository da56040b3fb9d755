/*
 * Asks the system for its interfaces anew at each call and keeps one entry per usable IPv4
 * address, so an adapter with two addresses appears twice.
 */
#include "local_networks.h"

#include <QNetworkInterface>

namespace tunnel {

namespace {

// A tunnel adapter by its kind or by the names OpenVPN's drivers give it.
bool isTunnelAdapter(const QNetworkInterface& interface) {
    if (interface.type() == QNetworkInterface::Virtual)
        return true;
    // The space keeps a marker from matching across the end of one name and the start of the
    // other.
    const QString name = interface.name() + QLatin1Char(' ') + interface.humanReadableName();
    for (const char* marker : {"tun", "tap", "wintun", "OpenVPN", "TAP-Windows"}) {
        if (name.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QList<LocalNetwork> localNetworks() {
    QList<LocalNetwork> networks;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack) ||
            isTunnelAdapter(interface))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            // A /0 would cover every IPv4 address and so overlap with anything.
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.prefixLength() <= 0)
                continue;
            networks.append(
                {interface.humanReadableName(), entry.ip().toIPv4Address(), entry.prefixLength()});
        }
    }
    return networks;
}

} // namespace tunnel
