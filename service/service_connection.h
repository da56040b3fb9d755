#pragma once

// The command exchange: one TLS connection to its service, sending a framed
// request, and the three ways of reading a reply. Every step waits for at most the network limit of
// `Timings`, with the event loop turning (step_wait.h): on the GUI thread the window keeps painting.

#include "service_diagnosis.h"
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <memory>

class AppLog;
struct DeploymentSettings;
struct ServiceEndpoint;
class QSslSocket;
struct ProxyState;

namespace service {

class MessageSink;

// What a service's certificate is checked against: the CA certificates it must chain to, and the
// name it must carry (the address itself when empty).
struct ServiceTrust {
    QList<QSslCertificate> anchors;
    QString serverName;
};

// The trust settings of the region of `deployment` served at `address`; relative anchor files are
// found in `installRoot`. Fails when no region is served there, when
// regions sharing the address disagree on their trust settings, or when the anchor file yields no
// certificate; the certificate is then never accepted.
bool trustForAddress(const DeploymentSettings& deployment, const QString& installRoot, const QString& address,
                     ServiceTrust& trust, QString* error);

// The result of one receive.
struct ConnectionRead {
    enum class Status {
        Data,   // `data` holds what arrived (never empty)
        Closed, // the service closed the connection: nothing more will come
        Failed, // time-out or TLS error; `error` says which
    };
    Status status = Status::Failed;
    QByteArray data;
    QString error;
};

class ServiceConnection final {
public:
    explicit ServiceConnection(std::chrono::milliseconds limit);
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // IPv4 TCP to address:port, then the TLS handshake. No client certificate is presented; the
    // server's certificate must chain to the anchors and carry the name, or the handshake fails
    // before any byte of a request has been sent. With a `proxy` whose server is set, the TCP
    // connection goes to that HTTP proxy, which is asked to CONNECT to address:port (with the
    // proxy's credentials when it asks for them, or the system's own login where Qt offers one), and
    // TLS runs end to end with the service through it; what the proxy said goes into
    // `proxy->lastFailure`.
    bool open(const QString& address, quint16 port, const ServiceTrust& trust, QString* error,
              ProxyState* proxy = nullptr);
    bool isOpen() const;

    // Why the last open() failed, when the service's side of it did (a proxy's failure is the
    // proxy's own, in `proxy->lastFailure`); empty otherwise.
    const ServiceDiagnosis& openFailure() const { return m_openFailure; }

    // The whole request in one send, flushed to the socket within the limit.
    bool send(const QByteArray& request, QString* error);

    // One receive of at most `limit` bytes: whatever is there, or whatever arrives first.
    ConnectionRead readOnce(qint64 limit);

    void close();

private:
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QSslSocket> m_socket;
    ServiceDiagnosis m_openFailure;
};

// Opens `connection` to `service` with the trust settings of its address.
bool openServiceConnection(const ServiceEndpoint& service, ServiceConnection& connection, QString* error);

// A request for `path` to `service`: a file request without `body`, a command with one.
QByteArray requestFor(const ServiceEndpoint& service, const QString& path,
                      const QByteArray& body = QByteArray());

// A command: the request for `path` carrying the credential body with `verb`.
QByteArray commandFor(const ServiceEndpoint& service, const QString& path, const QString& verb,
                      const QString& group, const QString& user, const QString& password);

// The counted read: the reply body as text, or an empty text on any failure. When the service
// closes before the reply is complete the receive-error pair goes to `sink` (the user tab's label)
// with the warning "recvall(): No recv date"; any other failure is logged as "recvall() :<why>"
// and shows nothing.
QString receiveReply(AppLog& log, ServiceConnection& connection, MessageSink& sink);

} // namespace service
