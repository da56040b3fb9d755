#pragma once

#include <QString>
#include <optional>

// An HTTP proxy that the service connections and the tunnel go through (CONNECT); an empty host
// means a direct connection.
struct ProxyServer {
    QString host; // a host name or an IPv4 address
    quint16 port = 0;

    bool isSet() const { return !host.isEmpty() && port != 0; }
    // "host:port", as the log shows it; never carries a credential.
    QString hostAndPort() const { return host + QLatin1Char(':') + QString::number(port); }
    bool operator==(const ProxyServer& other) const { return host == other.host && port == other.port; }
};

// What the proxy asks for when it answers 407.
struct ProxyCredentials {
    QString user;
    QString password;
    bool operator==(const ProxyCredentials& other) const {
        return user == other.user && password == other.password;
    }
};

// Where the service connections go, as a deployment says: the proxy the system is set to use
// (the default), none at all, or one it names.
struct ProxySetting {
    enum class Mode { System, None, Named };
    Mode mode = Mode::System;
    ProxyServer named; // for Mode::Named
};

// The proxy of this run and what the last connection through it learnt. The login chooses the
// proxy; every exchange after it and the tunnel use the same one. Belongs to the GUI thread.
struct ProxyState {
    enum class Failure {
        None,
        Unreachable,           // the proxy could not be reached, or closed before the service answered
        CredentialsRequired,   // the proxy answered 407 and no credentials were given
        CredentialsRefused,    // the proxy answered 407 to the credentials given
        ServiceRefusedByProxy, // the proxy would not connect to the service
    };

    ProxyServer server;                          // unset: direct connections
    std::optional<ProxyCredentials> credentials; // for Basic; without, the system's own login is tried
    Failure lastFailure = Failure::None;
    bool rememberOnceAccepted =
        false; // the user asked to remember `credentials`; done once the proxy takes them
};
