#pragma once

// Which proxy the service connections and the tunnel go through: the one a deployment names, none
// when it says so, or the one the system is set to use for the service's address.

#include "proxy.h"

#include <QString>
#include <chrono>
#include <optional>

namespace platform {
class Platform;
}

namespace service::proxy_choice {

// A proxy as the systems spell it: "host:port", "http://[user[:password]@]host[:port][/]", or
// Windows' list of "scheme=value" entries separated by ";" or blanks, of which the https entry
// counts, else the http one, else one without a scheme. A missing port is 80. Credentials in the
// address (percent-encoded) come back in `credentials`. "DIRECT", or nothing, is a direct connection.
// False, with `error` saying why, for a proxy this program cannot speak to (SOCKS, an https proxy)
// or an address it cannot read.
bool parseProxyText(const QString& text, ProxyServer& server, std::optional<ProxyCredentials>& credentials,
                    QString* error);

// The deployment's "proxy" value: "system", "none", or "host:port" (a host name or IPv4 address and
// a port from 1 to 65535).
bool parseProxySetting(const QString& text, ProxySetting& setting, QString* error);

struct Choice {
    ProxyServer server;                          // unset: direct
    std::optional<ProxyCredentials> credentials; // carried by the system's setting
    QString from;                                // "deployment" or "system"; empty for direct
    QString error;                               // the system's setting could not be used: why
};

// "https://<address>:<port>/", the address the system's proxy setting is asked about.
QString serviceUrl(const QString& address, quint16 port);

// The choice for the service at `url`. With the system's setting the platform is asked on a thread of
// its own while the calling step waits (step_wait), at most `limit`; a setting that cannot be had or
// read in that time gives a direct connection and the reason in `error`.
Choice choose(const ProxySetting& setting, platform::Platform& platform, const QString& url,
              std::chrono::milliseconds limit);

} // namespace service::proxy_choice
