#pragma once

#include "region_data.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;
class QTimer;

namespace region {

// One request as it came off the wire.
struct Request {
    QByteArray requestLine;
    QList<QByteArray> headerLines; // after the request line, without their CR LF
    QByteArray path;               // the path of the absolute (or origin-form) target
    bool isCommand = false;        // one of the three command paths: a credential body follows
    QByteArray bodyPrefix;         // "verb+<g>+<u>+<p>+"
    QByteArray verb;
    int lengths[3] = {0, 0, 0};
    QString group, user, password;
    qint64 bodyBytes = 0; // the whole credential body, its LF included
    qint64 consumed = 0;  // bytes of the buffer the request took
};

enum class ParseStatus { Incomplete, Bad, Complete };

// Parses the first request in `buffer`. A command's body is taken by the byte counts it announces
// and must end in LF exactly there.
ParseStatus parseRequest(const QByteArray& buffer, Request& request, QString* why);

// Appends one JSON object per line; never a password.
class RequestLog final {
public:
    explicit RequestLog(const QString& path);
    void write(QJsonObject entry);

private:
    QFile m_file;
};

class RegionServer final : public QTcpServer {
    Q_OBJECT
public:
    RegionServer(const RegionData& data, QList<QSslCertificate> chain, QSslKey key, RequestLog& log,
                 QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const RegionData& m_data;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    RequestLog& m_log;
};

// One client connection: reads requests in order and answers each, holding later requests back
// while a delayed or split reply is still going out.
class ClientSession final : public QObject {
    Q_OBJECT
public:
    ClientSession(QSslSocket* socket, const RegionData& data, RequestLog& log);

private:
    void onReadyRead();
    void processBuffer();
    void handle(const Request& request);
    void deliver(const QString& target, const Faults& faults, const QByteArray& reply, bool closeAfter);
    void finish(bool closeAfter);
    void closeGracefully();
    QJsonObject entry(const QString& event) const;

    QSslSocket* m_socket;
    const RegionData& m_data;
    RequestLog& m_log;
    QTimer* m_idle;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closing = false;
    const Account* m_activated = nullptr; // the account whose activation this connection made
    QString m_peer;
};

} // namespace region
