#include "client_config_policy.h"

#include "credential_file_check.h"
#include "openvpn_config_reader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace service::client_config {
namespace {

using credential_files::Kind;

enum class Params {
    Any,             // whatever OpenVPN accepts for the option
    CredentialFile,  // the first parameter is one of the program's own credential files
    Protocol,        // a client transport
    Remote,          // a host name or address, a port, a client transport
    Cipher,          // algorithms, none of them "none"
    Verbosity,       // a level that logs no key material
    PullFilter,      // only "ignore": the program's own filters come first and must stay in force
    Route,           // an IPv4 route to a network, not the default route or a large share of it
    RouteIpv6,       // the same for IPv6
    FullTunnel,      // takes the default route or the name service: only with a full tunnel
    TlsCipher,       // TLS 1.2 cipher list with encryption and authentication, default security
    TlsCipherSuites, // TLS 1.3 suites with encryption
    TlsVersion,      // TLS 1.2 or later
    TlsCertProfile,  // any profile but "insecure"
    Compression,     // "allow-compression" that never compresses what the client sends
};

// Client options that run nothing, load nothing, touch no file or folder of the configuration's
// choosing and open no listening or control socket.
const QHash<QByteArray, Params>& allowlist() {
    static const QHash<QByteArray, Params> list{
        // Role and connection.
        {"client", Params::Any},
        {"tls-client", Params::Any},
        {"pull", Params::Any},
        {"remote", Params::Remote},
        {"remote-random", Params::Any},
        {"remote-random-hostname", Params::Any},
        {"proto", Params::Protocol},
        {"proto-force", Params::Any},
        {"port", Params::Any},
        {"rport", Params::Any},
        {"nobind", Params::Any},
        {"float", Params::Any},
        {"resolv-retry", Params::Any},
        {"connect-retry", Params::Any},
        {"connect-retry-max", Params::Any},
        {"connect-timeout", Params::Any},
        {"server-poll-timeout", Params::Any},
        {"explicit-exit-notify", Params::Any},
        {"dev", Params::Any},
        {"dev-type", Params::Any},
        {"topology", Params::Any},
        {"disable-dco", Params::Any},
        {"persist-tun", Params::Any},
        {"persist-key", Params::Any},
        {"persist-remote-ip", Params::Any},
        {"persist-local-ip", Params::Any},
        // Timers.
        {"keepalive", Params::Any},
        {"ping", Params::Any},
        {"ping-restart", Params::Any},
        {"ping-exit", Params::Any},
        {"ping-timer-rem", Params::Any},
        {"inactive", Params::Any},
        {"session-timeout", Params::Any},
        {"hand-window", Params::Any},
        {"tran-window", Params::Any},
        {"tls-timeout", Params::Any},
        {"reneg-sec", Params::Any},
        {"reneg-bytes", Params::Any},
        {"reneg-pkts", Params::Any},
        // Packet sizes and buffers.
        {"tun-mtu", Params::Any},
        {"tun-mtu-extra", Params::Any},
        {"link-mtu", Params::Any},
        {"mssfix", Params::Any},
        {"mtu-disc", Params::Any},
        {"sndbuf", Params::Any},
        {"rcvbuf", Params::Any},
        {"txqueuelen", Params::Any},
        {"fast-io", Params::Any},
        {"passtos", Params::Any},
        {"shaper", Params::Any},
        // Addresses, routes and name service.
        {"ifconfig", Params::Any},
        {"ifconfig-ipv6", Params::Any},
        {"ifconfig-nowarn", Params::Any},
        {"route", Params::Route},
        {"route-ipv6", Params::RouteIpv6},
        {"route-gateway", Params::Any},
        {"route-ipv6-gateway", Params::Any},
        {"route-metric", Params::Any},
        {"route-delay", Params::Any},
        {"route-nopull", Params::Any},
        {"allow-pull-fqdn", Params::Any},
        {"pull-filter", Params::PullFilter},
        {"redirect-gateway", Params::FullTunnel},
        {"redirect-private", Params::FullTunnel},
        {"block-ipv6", Params::Any},
        {"dhcp-option", Params::FullTunnel},
        {"dns", Params::FullTunnel},
        {"block-outside-dns", Params::FullTunnel},
        // Data channel and TLS settings.
        {"cipher", Params::Cipher},
        {"data-ciphers", Params::Cipher},
        {"data-ciphers-fallback", Params::Cipher},
        {"auth", Params::Cipher},
        {"key-direction", Params::Any},
        {"tls-cipher", Params::TlsCipher},
        {"tls-ciphersuites", Params::TlsCipherSuites},
        {"tls-groups", Params::Any},
        {"tls-version-min", Params::TlsVersion},
        {"tls-version-max", Params::TlsVersion},
        {"tls-cert-profile", Params::TlsCertProfile},
        {"remote-cert-tls", Params::Any},
        {"remote-cert-ku", Params::Any},
        {"remote-cert-eku", Params::Any},
        {"verify-x509-name", Params::Any},
        {"replay-window", Params::Any},
        {"mute-replay-warnings", Params::Any},
        {"tls-exit", Params::Any},
        {"auth-nocache", Params::Any},
        {"auth-retry", Params::Any},
        {"comp-lzo", Params::Any},
        {"compress", Params::Any},
        {"allow-compression", Params::Compression},
        {"comp-noadapt", Params::Any},
        // How much OpenVPN logs (where it logs stays the program's choice).
        {"verb", Params::Verbosity},
        {"mute", Params::Any},
        // The credentials, as the program's own files.
        {"ca", Params::CredentialFile},
        {"cert", Params::CredentialFile},
        {"key", Params::CredentialFile},
        {"tls-auth", Params::CredentialFile},
        {"tls-crypt", Params::CredentialFile},
    };
    return list;
}

// "tcp-server" (also as "tcp4-server", "tcp6-server") makes OpenVPN listen for connections; plain
// "tcp" means the client end wherever the other options allow it.
bool isClientTransport(const QByteArray& protocol) {
    static const QList<QByteArray> kClient{"udp",  "udp4",       "udp6",        "tcp",        "tcp4",
                                           "tcp6", "tcp-client", "tcp4-client", "tcp6-client"};
    return kClient.contains(protocol);
}

// OpenVPN 2.6 logs the data channel's keys and the HMAC keys of "ta.key" from level 7 on.
constexpr int kMaxVerbosity = 6;

bool isVerbosityWithoutKeys(const QByteArray& level) {
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,3}$"));
    return kDigits.match(QString::fromLatin1(level)).hasMatch() && level.toInt() <= kMaxVerbosity;
}

// "none" turns the data channel's encryption or its authentication off; a list ("AES-256-GCM:none")
// or an optional entry ("?none") offers it to the server.
bool offersNone(const QByteArray& algorithms) {
    for (QByteArray algorithm : algorithms.split(':')) {
        if (algorithm.startsWith('?'))
            algorithm.remove(0, 1);
        if (algorithm.toLower() == "none")
            return true;
    }
    return false;
}

// A remote's host and port are resolved, and OpenVPN writes them into its log when that fails: only
// the characters of host names, addresses and service names, so no other text can stand there.
bool isHostOrPort(const QByteArray& word) {
    static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    return kHost.match(QString::fromLatin1(word)).hasMatch();
}

// Routes of fewer network bits than these take the default route in pieces ("0.0.0.0 128.0.0.0"
// and "128.0.0.0 128.0.0.0", "::/1" and "8000::/1", "2000::/3") or so much of the address space that
// the engineer's other traffic would go through the tunnel. Device networks are far smaller.
constexpr int kMinRouteBitsIpv4 = 8;
constexpr int kMinRouteBitsIpv6 = 16;

// The count of network bits of an IPv4 netmask in strict dotted form (a mask that is not one
// contiguous run counts its one bits: the addresses it covers are as many as the zero bits allow);
// -1 when the text is no dotted mask. OpenVPN's word "default" and a missing mask mean a host route.
int ipv4MaskBits(const QByteArray& mask) {
    if (mask.isEmpty() || mask == "default")
        return 32;
    static const QRegularExpression kQuad(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch match = kQuad.match(QString::fromLatin1(mask));
    if (!match.hasMatch())
        return -1;
    int bits = 0;
    for (int part = 1; part <= 4; ++part) {
        const int value = match.captured(part).toInt();
        if (value > 255)
            return -1;
        for (int bit = 0; bit < 8; ++bit)
            bits += (value >> bit) & 1;
    }
    return bits;
}

// The prefix length of "address/bits" (OpenVPN takes 128 without one); -1 when unreadable.
int ipv6PrefixBits(const QByteArray& network) {
    const int slash = network.indexOf('/');
    if (slash < 0)
        return 128;
    static const QRegularExpression kBits(QStringLiteral("^[0-9]{1,3}$"));
    const QByteArray bits = network.mid(slash + 1);
    if (!kBits.match(QString::fromLatin1(bits)).hasMatch() || bits.toInt() > 128)
        return -1;
    return bits.toInt();
}

// OpenSSL cipher strings separate their entries by ':', ',' or blanks.
QList<QByteArray> cipherEntries(const QList<QByteArray>& params) {
    QList<QByteArray> entries;
    for (const QByteArray& param : params) {
        QByteArray entry;
        for (const char c : param + ':') {
            if (c == ':' || c == ',' || c == ' ') {
                if (!entry.isEmpty())
                    entries.append(entry.toLower());
                entry.clear();
            } else {
                entry += c;
            }
        }
    }
    return entries;
}

// A TLS 1.2 cipher list entry that adds ciphers without encryption ("eNULL", "NULL-SHA256"), without
// authentication ("aNULL", "ADH", "AECDH"), or the complement lists that hold them, or that lowers
// OpenSSL's security level to the one at which such ciphers are used.
bool weakensControlChannel(const QByteArray& entry) {
    if (entry.startsWith('!') || entry.startsWith('-'))
        return false; // removes ciphers from the list
    static const QList<QByteArray> kWeak{"null", "adh", "aecdh", "complementof"};
    if (entry == "@seclevel=0")
        return true;
    return std::any_of(kWeak.cbegin(), kWeak.cend(),
                       [&](const QByteArray& weak) { return entry.contains(weak); });
}

// TLS 1.3 suites that authenticate without encrypting.
bool isIntegrityOnlySuite(const QByteArray& suite) {
    return suite.contains("null") || suite == "tls_sha256_sha256" || suite == "tls_sha384_sha384";
}

bool isTls12OrLater(const QByteArray& version) {
    return version == "1.2" || version == "1.3";
}

// Why a directive's parameters are refused; empty when they are not.
QString parameterProblem(Params kind, const QList<QByteArray>& params, const Options& options) {
    switch (kind) {
    case Params::Any:
    case Params::CredentialFile:
        break;
    case Params::Protocol:
        if (!params.isEmpty() && !isClientTransport(params[0]))
            return QStringLiteral(" with a transport that listens");
        break;
    case Params::Remote:
        if (params.size() > 2 && !isClientTransport(params[2]))
            return QStringLiteral(" with a transport that listens");
        if (!std::all_of(params.cbegin(), params.cbegin() + std::min<int>(params.size(), 2), isHostOrPort))
            return QStringLiteral(" with a host or port that names none");
        break;
    case Params::Cipher:
        if (std::any_of(params.cbegin(), params.cend(), offersNone))
            return QStringLiteral(" with none");
        break;
    case Params::Verbosity:
        if (params.size() != 1 || !isVerbosityWithoutKeys(params[0]))
            return QStringLiteral(" above %1").arg(kMaxVerbosity);
        break;
    case Params::PullFilter:
        if (params.value(0) != "ignore")
            return QStringLiteral(" other than ignore");
        break;
    case Params::Route:
        if (options.fullTunnel)
            break;
        if (params.isEmpty() || ipv4MaskBits(params.value(1)) < kMinRouteBitsIpv4)
            return QStringLiteral(" to the default route or a network of fewer than %1 bits")
                .arg(kMinRouteBitsIpv4);
        break;
    case Params::RouteIpv6:
        if (options.fullTunnel)
            break;
        if (params.isEmpty() || ipv6PrefixBits(params[0]) < kMinRouteBitsIpv6)
            return QStringLiteral(" to the default route or a network of fewer than %1 bits")
                .arg(kMinRouteBitsIpv6);
        break;
    case Params::FullTunnel:
        if (!options.fullTunnel)
            return QStringLiteral(" without a full tunnel");
        break;
    case Params::TlsCipher: {
        const QList<QByteArray> entries = cipherEntries(params);
        if (std::any_of(entries.cbegin(), entries.cend(), weakensControlChannel))
            return QStringLiteral(" without encryption, authentication or security level");
        break;
    }
    case Params::TlsCipherSuites: {
        const QList<QByteArray> suites = cipherEntries(params);
        if (std::any_of(suites.cbegin(), suites.cend(), isIntegrityOnlySuite))
            return QStringLiteral(" without encryption");
        break;
    }
    case Params::TlsVersion:
        if (params.isEmpty() || !isTls12OrLater(params[0]))
            return QStringLiteral(" below 1.2");
        break;
    case Params::TlsCertProfile:
        if (params.value(0).toLower() == "insecure")
            return QStringLiteral(" insecure");
        break;
    case Params::Compression:
        if (params.value(0).toLower() == "yes")
            return QStringLiteral(" yes");
        break;
    }
    return {};
}

// What the options say together about the connection OpenVPN makes.
struct Connection {
    bool tlsClient = false;    // "client" or "tls-client"
    bool pulls = false;        // "client" or "pull": OpenVPN then binds no UDP port of its own
    bool nobind = false;       // "nobind"
    QByteArray protocol;       // the last "proto", which every remote without one of its own takes
    QList<QByteArray> remotes; // each remote's own transport, empty when it names none
};

void note(Connection& connection, const openvpn_config::Directive& directive) {
    const QByteArray& name = directive.name;
    if (name == "client" || name == "tls-client")
        connection.tlsClient = true;
    if (name == "client" || name == "pull")
        connection.pulls = true;
    if (name == "nobind")
        connection.nobind = true;
    if (name == "proto" && !directive.params.isEmpty())
        connection.protocol = directive.params[0];
    if (name == "remote")
        connection.remotes.append(directive.params.value(2));
}

// Why OpenVPN would do more than dial out with these options; empty when it only dials out. Without a
// remote OpenVPN waits for a peer to connect; a UDP connection binds its local port ("port", 1194 by
// default) and takes packets there unless "nobind" or "pull" says otherwise. A TCP client binds none.
QString connectionProblem(const Connection& connection) {
    if (!connection.tlsClient)
        return QStringLiteral("no client or tls-client");
    if (connection.remotes.isEmpty())
        return QStringLiteral("no remote: OpenVPN would wait for a peer");
    if (connection.nobind || connection.pulls)
        return {};
    for (const QByteArray& own : connection.remotes) {
        const QByteArray transport = own.isEmpty() ? connection.protocol : own;
        if (transport.isEmpty() || transport.startsWith("udp"))
            return QStringLiteral("a UDP connection bound to a local port (no nobind, no pull)");
    }
    return {};
}

// Inline blocks whose content is credential data, and what that data must be.
std::optional<Kind> blockKind(const QByteArray& tag) {
    if (tag == "ca" || tag == "cert" || tag == "extra-certs")
        return Kind::Certificates;
    if (tag == "key")
        return Kind::PrivateKey;
    if (tag == "tls-auth" || tag == "tls-crypt")
        return Kind::StaticKey;
    return std::nullopt;
}

// A name from the configuration as it may appear in a log line.
QString printable(const QByteArray& name) {
    constexpr int kMaxShown = 40;
    if (name.isEmpty())
        return QStringLiteral("(an empty option name)");
    QString shown;
    for (const char c : name.left(kMaxShown))
        shown += (c > 0x20 && c < 0x7F) ? QLatin1Char(c) : QLatin1Char('?');
    if (name.size() > kMaxShown)
        shown += QStringLiteral("...");
    return shown;
}

Verdict refuse(const QString& what) {
    return Verdict{false, what};
}

} // namespace

QList<QByteArray> allowedOptions() {
    return allowlist().keys();
}

Verdict check(const QByteArray& config, const QStringList& credentialFiles, const Options& options) {
    const openvpn_config::ReadResult read = openvpn_config::read(config);
    if (!read.ok)
        return refuse(QStringLiteral("unreadable: %1 on line %2").arg(read.error).arg(read.errorLine));

    for (const openvpn_config::InlineBlock& block : read.blocks) {
        const std::optional<Kind> kind = blockKind(block.tag);
        if (!kind)
            return refuse(QStringLiteral("<%1>").arg(printable(block.tag)));
        if (!credential_files::holds(*kind, block.content))
            return refuse(QStringLiteral("<%1> with content of another kind").arg(printable(block.tag)));
    }
    QList<QByteArray> ownFiles;
    for (const QString& path : credentialFiles)
        ownFiles.append(path.toUtf8());
    Connection connection;
    for (const openvpn_config::Directive& directive : read.directives) {
        const auto entry = allowlist().constFind(directive.name);
        if (entry == allowlist().constEnd())
            return refuse(printable(directive.name));
        const QString problem = parameterProblem(*entry, directive.params, options);
        if (!problem.isEmpty())
            return refuse(printable(directive.name) + problem);
        if (*entry == Params::CredentialFile &&
            (directive.params.isEmpty() || !ownFiles.contains(directive.params.first())))
            return refuse(printable(directive.name) +
                          QStringLiteral(" naming a file the program did not write"));
        note(connection, directive);
    }
    const QString problem = connectionProblem(connection);
    if (!problem.isEmpty())
        return refuse(problem);
    return Verdict{true, QString()};
}

} // namespace service::client_config
