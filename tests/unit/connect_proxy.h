/*
 * Accepts connections on a local port and answers CONNECT requests, so that a test can drive the
 * exchange through a proxy and then read in `requests` what it asked for. A connection first
 * collects bytes until a request head is complete; the head is recorded and then checked for
 * method, login and refusal, in that order. A request that passes turns the connection into a
 * plain two-way relay. All of it runs in signal handlers on one thread, so the test has to keep
 * its event loop turning.
 */
#pragma once

// A small HTTP proxy for the tests of the exchange through a proxy.

#include "proxy.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace service_test {

// An HTTP proxy that speaks only CONNECT: Basic authentication when it has a login to ask for,
// a 403 when it is told to refuse, else a relay to the target. Runs on the test's own event loop,
// which the exchange's waits keep turning.
class ConnectProxy final : public QObject {
public:
    struct Request {
        QByteArray target;        // of the CONNECT line
        QByteArray authorization; // the Proxy-Authorization value, empty without
    };

    // The login is checked before `refuse`: with both set, a wrong login gets 407 and only the
    // right one reaches the 403.
    std::optional<ProxyCredentials> required;
    bool refuse = false;
    QList<Request> requests;

    // `host` has to be an IP address in text form, as QHostAddress looks up no names.
    bool listen(const QString& host, quint16 port) { return m_server.listen(QHostAddress(host), port); }

    ConnectProxy() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                serve(client);
        });
    }

private:
    void serve(QTcpSocket* client) {
        // Shared with the handler, so that a head arriving in pieces adds up across several
        // readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
            *buffer += client->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            // Takes out this head only. After a 407 the handler stays connected, so the client can
            // repeat its request with a login on the same connection.
            buffer->remove(0, end + 4);
            Request request;
            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.target = first.value(1);
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("proxy-authorization:"))
                    request.authorization = line.mid(line.indexOf(':') + 1).trimmed();
            }
            requests.append(request);
            if (first.value(0) != "CONNECT") {
                client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            if (required) {
                const QByteArray expected =
                    "Basic " + (required->user + QLatin1Char(':') + required->password).toUtf8().toBase64();
                if (request.authorization != expected) {
                    client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                  "Proxy-Authenticate: Basic realm=\"lab\"\r\nContent-Length: 0\r\n\r\n");
                    return;
                }
            }
            if (refuse) {
                client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            // Has to come before relay(): the head parser would otherwise go on consuming the
            // bytes that now belong to the tunnel.
            disconnect(client, &QTcpSocket::readyRead, this, nullptr);
            relay(client, request.target);
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    void relay(QTcpSocket* client, const QByteArray& target) {
        // A child of the client socket, so both go together when the client disconnects and is
        // deleted.
        auto* upstream = new QTcpSocket(client);
        const int colon = target.lastIndexOf(':');
        connect(upstream, &QTcpSocket::connected, client,
                [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(QString::fromLatin1(target.left(colon)), target.mid(colon + 1).toUShort());
    }

    QTcpServer m_server;
};

} // namespace service_test
