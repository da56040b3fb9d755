#include "service_connection.h"

#include "app_log.h"
#include "deployment_settings.h"
#include "message_sink.h"
#include "proxy.h"
#include "service_endpoint.h"
#include "service_log_lines.h"
#include "service_messages.h"
#include "service_protocol.h"
#include "step_wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>

namespace service {

namespace {

// An empty name stays empty so that trustForAddress can tell that no anchor is set; joined to the
// root it would name the folder itself. With root "/opt/app", "certs/a.pem" becomes
// "/opt/app/certs/a.pem".
QString resolveAnchorPath(const QString& installRoot, const QString& file) {
    if (file.isEmpty() || QDir::isAbsolutePath(file))
        return file;
    const QString root = installRoot.isEmpty() ? QDir::currentPath() : installRoot;
    return QDir(root).filePath(file);
}

// Certificate problems are listed one by one. A handshake can also end without any, for example
// when the peer drops the connection, and then the socket's general error is the reason given.
QString handshakeErrorText(const QSslSocket& socket) {
    QStringList reasons;
    const auto errors = socket.sslHandshakeErrors();
    for (const QSslError& e : errors)
        reasons << e.errorString();
    if (reasons.isEmpty())
        reasons << socket.errorString();
    return reasons.join(QStringLiteral("; "));
}

QNetworkProxy networkProxyFor(const ProxyState* proxy) {
    if (!proxy || !proxy->server.isSet())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy networkProxy(QNetworkProxy::HttpProxy, proxy->server.host, proxy->server.port);
    if (proxy->credentials) {
        networkProxy.setUser(proxy->credentials->user);
        networkProxy.setPassword(proxy->credentials->password);
    }
    return networkProxy;
}

// What a failed connect says of the proxy; None when the failure lies beyond it.
ProxyState::Failure proxyFailureOf(QAbstractSocket::SocketError error, bool credentialsGiven) {
    switch (error) {
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return credentialsGiven ? ProxyState::Failure::CredentialsRefused
                                : ProxyState::Failure::CredentialsRequired;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return ProxyState::Failure::Unreachable;
    case QAbstractSocket::SocketAccessError: // 403 or 405 to the CONNECT
        return ProxyState::Failure::ServiceRefusedByProxy;
    default:
        return ProxyState::Failure::None;
    }
}

} // namespace

bool trustForAddress(const DeploymentSettings& deployment, const QString& installRoot, const QString& address,
                     ServiceTrust& trust, QString* error) {
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString anchorPath;
    QString serverName;
    bool found = false;
    // The loop does not stop at the first match, because a later region at the same address may
    // disagree. Two regions sharing an address pass if both resolve to the same anchor path and
    // server name; a differing name in the second fails the lookup, whichever region the caller
    // had in mind.
    for (const RegionEndpoint& region : deployment.regions) {
        if (region.serviceAddress != address)
            continue;
        const QString path = resolveAnchorPath(installRoot, region.trustAnchorFile);
        if (found && (path != anchorPath || region.serverName != serverName))
            return failed(QStringLiteral("regions served at %1 have different trust settings").arg(address));
        anchorPath = path;
        serverName = region.serverName;
        found = true;
    }
    if (!found)
        return failed(QStringLiteral("no region is served at \"%1\"").arg(address));
    if (anchorPath.isEmpty())
        return failed(QStringLiteral("no trust anchor is set for %1").arg(address));
    QFile file(anchorPath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read trust anchor %1: %2").arg(anchorPath, file.errorString()));
    // Text that is not PEM gives an empty list rather than an error, hence the check that follows.
    const QList<QSslCertificate> anchors = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (anchors.isEmpty())
        return failed(QStringLiteral("no certificate in trust anchor %1").arg(anchorPath));
    // `trust` is filled only after the last check, so a failed lookup leaves the caller's value as
    // it was.
    trust.anchors = anchors;
    trust.serverName = serverName;
    return true;
}

ServiceConnection::ServiceConnection(std::chrono::milliseconds limit) : m_limit(limit) {}

ServiceConnection::~ServiceConnection() {
    close();
}

bool ServiceConnection::open(const QString& address, quint16 port, const ServiceTrust& trust, QString* error,
                             ProxyState* proxy) {
    auto failed = [this, error](const QString& why) {
        if (error)
            *error = why;
        close();
        return false;
    };
    close();
    m_openFailure = ServiceDiagnosis();
    const QHostAddress host(address);
    if (!isDottedIpv4(address) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return failed(QStringLiteral("\"%1\" is not an IPv4 address").arg(address));
    if (trust.anchors.isEmpty())
        return failed(QStringLiteral("no trust anchor for %1").arg(address));

    m_socket = std::make_unique<QSslSocket>();
    m_socket->setProxy(networkProxyFor(proxy));
    if (proxy)
        proxy->lastFailure = ProxyState::Failure::None;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Only the region's own anchors: setting them also stops the system's roots being loaded.
    configuration.setCaCertificates(trust.anchors);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    m_socket->setSslConfiguration(configuration);
    if (!trust.serverName.isEmpty())
        m_socket->setPeerVerifyName(trust.serverName);

    const QDeadlineTimer connectDeadline(m_limit);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite);
    const bool connected = step_wait::until(
        [this] {
            const auto state = m_socket->state();
            return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
        },
        connectDeadline);
    if (!connected) {
        m_openFailure = diagnoseNoAnswer(address, port, QStringLiteral("connect timed out"));
        return failed(QStringLiteral("connect timed out"));
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (proxy && proxy->server.isSet()) {
            proxy->lastFailure = proxyFailureOf(m_socket->error(), proxy->credentials.has_value());
            const bool refused = proxy->lastFailure == ProxyState::Failure::CredentialsRefused;
            return failed(QStringLiteral("through the proxy %1: %2%3")
                              .arg(proxy->server.hostAndPort(), m_socket->errorString(),
                                   refused ? QStringLiteral(" (the login given was refused)") : QString()));
        }
        m_openFailure = diagnoseConnectFailure(m_socket->error(), m_socket->errorString(), address, port);
        return failed(m_socket->errorString());
    }
    const QDeadlineTimer handshakeDeadline(m_limit);
    m_socket->startClientEncryption();
    const bool settled = step_wait::until(
        [this] { return m_socket->isEncrypted() || m_socket->state() != QAbstractSocket::ConnectedState; },
        handshakeDeadline);
    if (!settled || !m_socket->isEncrypted()) {
        m_openFailure =
            settled ? diagnoseHandshakeFailure(m_socket->sslHandshakeErrors(), m_socket->errorString())
                    : diagnoseNoAnswer(address, port, QStringLiteral("TLS handshake timed out"));
        return failed(QStringLiteral("TLS handshake failed: ") +
                      (settled ? handshakeErrorText(*m_socket) : QStringLiteral("timed out")));
    }
    return true;
}

bool ServiceConnection::isOpen() const {
    return m_socket && m_socket->isEncrypted() && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ServiceConnection::send(const QByteArray& request, QString* error) {
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isOpen())
        return failed(QStringLiteral("the connection is not open"));
    // The write only queues the bytes in Qt's buffer; they leave while the wait below turns.
    if (m_socket->write(request) != request.size())
        return failed(m_socket->errorString());
    // Both counters must reach zero: bytesToWrite() covers plain data not yet encrypted,
    // encryptedBytesToWrite() the TLS data not yet handed to the system.
    const bool flushed = step_wait::until(
        [this] {
            return (m_socket->bytesToWrite() == 0 && m_socket->encryptedBytesToWrite() == 0) ||
                   m_socket->state() != QAbstractSocket::ConnectedState;
        },
        QDeadlineTimer(m_limit));
    if (!flushed)
        return failed(QStringLiteral("send timed out"));
    // The wait also ends when the connection is lost, so the state decides whether the send
    // succeeded.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return failed(m_socket->errorString());
    return true;
}

ConnectionRead ServiceConnection::readOnce(qint64 limit) {
    ConnectionRead result;
    if (!m_socket) {
        result.error = QStringLiteral("the connection is not open");
        return result;
    }
    const bool settled = step_wait::until(
        [this] {
            return m_socket->bytesAvailable() > 0 || m_socket->state() != QAbstractSocket::ConnectedState;
        },
        QDeadlineTimer(m_limit));
    if (m_socket->bytesAvailable() > 0) {
        result.status = ConnectionRead::Status::Data;
        result.data = m_socket->read(limit);
        return result;
    }
    if (!settled) {
        result.error = QStringLiteral("read timed out");
        return result;
    }
    // Gone without an error of its own, or closed by the service: nothing more will come.
    const auto why = m_socket->error();
    if (why == QAbstractSocket::RemoteHostClosedError || why == QAbstractSocket::UnknownSocketError) {
        result.status = ConnectionRead::Status::Closed;
        return result;
    }
    result.error = m_socket->errorString();
    return result;
}

// Calling this again is harmless; open(), its failure path and the destructor all rely on that.
void ServiceConnection::close() {
    if (!m_socket)
        return;
    // Abort rather than a graceful close: nothing more is sent, and closing must not block.
    m_socket->abort();
    m_socket.reset();
}

bool openServiceConnection(const ServiceEndpoint& service, ServiceConnection& connection, QString* error) {
    ServiceTrust trust;
    if (!trustForAddress(service.deployment, service.installRoot, service.address, trust, error))
        return false;
    return connection.open(service.address, service.deployment.servicePort, trust, error,
                           service.proxy.get());
}

QByteArray requestFor(const ServiceEndpoint& service, const QString& path, const QByteArray& body) {
    return protocol::serviceRequest(service.address, service.deployment.servicePort, path, body);
}

QByteArray commandFor(const ServiceEndpoint& service, const QString& path, const QString& verb,
                      const QString& group, const QString& user, const QString& password) {
    return requestFor(service, path, protocol::credentialBody(verb, group, user, password));
}

QString receiveReply(AppLog& log, ServiceConnection& connection, MessageSink& sink) {
    using protocol::CountedReply;
    CountedReply reply;
    for (;;) {
        const ConnectionRead chunk = connection.readOnce(protocol::kCountedReadChunk);
        switch (chunk.status) {
        case ConnectionRead::Status::Closed:
            sink.show(messages::kReceiveDataError);
            log.warning(QString::fromUtf8(log_lines::kReplyEmpty));
            return QString();
        case ConnectionRead::Status::Failed:
            log.error(QString::fromUtf8(log_lines::kReplyReadFailed) + chunk.error);
            return QString();
        case ConnectionRead::Status::Data:
            break;
        }
        switch (reply.feed(chunk.data)) {
        case CountedReply::State::Complete:
            return reply.text();
        case CountedReply::State::Failed:
            log.error(QString::fromUtf8(log_lines::kReplyReadFailed) + reply.error());
            return QString();
        case CountedReply::State::NeedMore:
            break;
        }
    }
}

} // namespace service
