#pragma once

// Why a tunnel did not come up or went down, told from the evidence: the system's reason for a
// refused start, OpenVPN's log lines of this start, its end, the heartbeat, the local interfaces.
// Each diagnosis names the part that failed in plain words, in both languages, says what to do, and
// keeps the lines it was drawn from. Pure functions; no widgets.

#include "diagnosis.h"

#include <QString>
#include <QStringList>

namespace platform {
struct StartFailure;
}

namespace tunnel {

enum class TunnelFault {
    None,
    ExecutableMissing,    // the OpenVPN program could not be found
    StartRefused,         // the system refused to start it (elevation declined, no right to run it)
    StartFailed,          // any other refused start
    ConfigurationRefused, // "Options error"
    NoAdapter,            // no TAP/Wintun adapter, or all in use
    ClientCertificateExpired,
    ClientCertificateRefused,
    ServerCertificateUntrusted,
    ServerNotAnswering, // TLS handshake not completed: UDP may be blocked
    ServerNameUnresolved,
    OpenVpnEnded,     // it ended by itself, with its last error line
    HeartbeatFailing, // the tunnel is up but the tunnel server does not answer the heartbeat
    NetworkOverlap,   // a local network overlaps the tunnel's network or a device's address
    Unknown,          // none of the above: the lines it saw are shown
};

using TunnelDiagnosis = Diagnosis<TunnelFault>;

// OpenVPN's executable is not where the OpenVPN folder says, seen before any start.
TunnelDiagnosis diagnoseMissingOpenVpn(const QString& program);

// A start of OpenVPN that the system refused, from its error code and text.
TunnelDiagnosis diagnoseStartFailure(const QString& program, const platform::StartFailure& failure);

// The lines OpenVPN wrote since this start (and only those). `ended`: OpenVPN is no longer running.
// Empty (fault None) when the lines hold no failure and OpenVPN still runs; Unknown, with its last
// lines, when they hold none that is recognised but something failed.
TunnelDiagnosis diagnoseOpenVpnLines(const QStringList& linesOfThisStart, bool ended);

// A failure that none of the above explains: it says so and shows OpenVPN's last lines of this start.
// `ended`: OpenVPN is no longer running.
TunnelDiagnosis unknownTunnelFailure(const QStringList& linesOfThisStart, bool ended);

// The tunnel counted as up and OpenVPN still runs, but the tunnel server stopped answering.
TunnelDiagnosis diagnoseHeartbeatLost(const QString& serverAddress);

// A local interface's network: its name, its address and prefix length (IPv4).
struct LocalNetwork {
    QString interfaceName;
    quint32 address = 0;
    int prefixLength = 0;
};

// The local networks (other than loopback and tunnel adapters) that hold the tunnel server's address
// or a device's address: the plant's network and the tunnel clash, and traffic meant for the tunnel
// stays on the local network. Empty when nothing overlaps.
TunnelDiagnosis diagnoseNetworkOverlap(const QList<LocalNetwork>& networks, const QString& serverAddress,
                                       const QStringList& deviceAddresses);

} // namespace tunnel
