/*
 * Accepts TLS connections, cuts the byte stream into requests and answers them from the loaded
 * accounts, bending replies where an account's faults say so. Bytes collect in a per-connection
 * buffer; parseRequest() reports whether a full request is there, handle() builds and logs the
 * reply, and deliver() sends it, perhaps late, split or not at all. Only one request is in
 * progress per connection: a busy flag holds back the rest of the buffer until finish() clears it
 * and resumes parsing. A successful activation is remembered by the connection and unlocks the
 * file requests that follow on it.
 */
#include "region_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QTimer>

namespace region {

namespace {

// Limits the unparsed bytes per connection, including requests that pile up while a delayed reply
// is pending.
constexpr int kMaxBuffer = 256 * 1024;
constexpr int kMaxPrefix = 64;
constexpr int kMaxText = 4096;
constexpr int kIdleMs = 120000;
constexpr int kSplitPauseMs = 150;

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

QByteArray replyHeader(const QByteArray& status, const QByteArray& contentType,
                       const QByteArray& contentLength) {
    return "HTTP/1.1 " + status + "\r\nServer: pellucor-region-service\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + contentLength + "\r\n\r\n";
}

QByteArray textReply(const QByteArray& body) {
    return replyHeader("200 OK", "text/plain; charset=utf-8", QByteArray::number(body.size())) + body;
}

// Parses "verb+<g>+<u>+<p>+" at the start of `body`.
ParseStatus parsePrefix(const QByteArray& body, Request& r, QString* why) {
    int i = 0;
    while (i < body.size() && body.at(i) >= 'a' && body.at(i) <= 'z')
        ++i;
    if (i == body.size())
        return i > kMaxPrefix ? ParseStatus::Bad : ParseStatus::Incomplete;
    if (i == 0 || body.at(i) != '+') {
        *why = QStringLiteral("credential body does not start with a verb and \"+\"");
        return ParseStatus::Bad;
    }
    r.verb = body.left(i);
    ++i;
    for (int& length : r.lengths) {
        const int start = i;
        while (i < body.size() && body.at(i) >= '0' && body.at(i) <= '9')
            ++i;
        if (i == body.size())
            return i > kMaxPrefix ? ParseStatus::Bad : ParseStatus::Incomplete;
        const QByteArray digits = body.mid(start, i - start);
        // Each length has one spelling: "0" is accepted, "05" is not. The limit of five digits
        // keeps toInt() from overflowing before the kMaxText check.
        if (digits.isEmpty() || body.at(i) != '+' || (digits.size() > 1 && digits.startsWith('0')) ||
            digits.size() > 5) {
            *why = QStringLiteral("malformed length in the credential body");
            return ParseStatus::Bad;
        }
        length = digits.toInt();
        if (length > kMaxText) {
            *why = QStringLiteral("credential text too long");
            return ParseStatus::Bad;
        }
        ++i;
    }
    r.bodyPrefix = body.left(i);
    return ParseStatus::Complete;
}

} // namespace

// Expects `r` to be fresh, since header lines are appended to it. Nothing is removed from
// `buffer`; on Complete, r.consumed says how many bytes the caller must drop. Incomplete means
// calling again with the same bytes plus more, and parsing then starts over from the beginning.
ParseStatus parseRequest(const QByteArray& buffer, Request& r, QString* why) {
    const int end = buffer.indexOf(kHeaderEnd);
    if (end < 0)
        return buffer.size() > kMaxBuffer ? ParseStatus::Bad : ParseStatus::Incomplete;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // The cut at the header end also removed the CR of the last line, so only that line may
        // lack one.
        if (!line.endsWith('\r') && i + 1 < lines.size()) {
            *why = QStringLiteral("header line not ended by CR LF");
            return ParseStatus::Bad;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (i == 0)
            r.requestLine = line;
        else
            r.headerLines.append(line);
    }
    const QList<QByteArray> parts = r.requestLine.split(' ');
    if (parts.size() != 3 || parts[0] != "GET" || parts[2] != "HTTP/1.1") {
        *why = QStringLiteral("malformed request line");
        return ParseStatus::Bad;
    }
    const QByteArray& target = parts[1];
    if (target.startsWith('/')) {
        r.path = target;
    } else {
        const int scheme = target.indexOf("://");
        const int slash = scheme < 0 ? -1 : target.indexOf('/', scheme + 3);
        if (slash < 0) {
            *why = QStringLiteral("request target without a path");
            return ParseStatus::Bad;
        }
        r.path = target.mid(slash);
    }
    // Only these three paths carry a credential body, even though the method is GET. For any other
    // path the request ends at the blank line, and following bytes count as the next request.
    r.isCommand =
        r.path == "/isusercommand" || r.path == "/isuserstatuscommand" || r.path == "/isuserquitcommand";
    qint64 consumed = end + kHeaderEnd.size();
    if (r.isCommand) {
        const QByteArray body = buffer.mid(static_cast<int>(consumed));
        const ParseStatus prefix = parsePrefix(body, r, why);
        if (prefix != ParseStatus::Complete)
            return prefix;
        // The body's length comes from its own prefix, not from a header. With the 20-byte prefix
        // "pcuserrequest+3+5+8+" the total is 20 + 16 + 1 = 37, so the closing LF must be at index
        // 36. The lengths count UTF-8 bytes, not characters, which is why the texts are cut out
        // before decoding.
        const int texts = r.lengths[0] + r.lengths[1] + r.lengths[2];
        const int total = r.bodyPrefix.size() + texts + 1;
        if (body.size() < total)
            return ParseStatus::Incomplete;
        if (body.at(total - 1) != '\n') {
            *why = QStringLiteral("credential body does not end in LF where its lengths say");
            return ParseStatus::Bad;
        }
        int at = r.bodyPrefix.size();
        r.group = QString::fromUtf8(body.mid(at, r.lengths[0]));
        at += r.lengths[0];
        r.user = QString::fromUtf8(body.mid(at, r.lengths[1]));
        at += r.lengths[1];
        r.password = QString::fromUtf8(body.mid(at, r.lengths[2]));
        r.bodyBytes = total;
        consumed += total;
    }
    r.consumed = consumed;
    return ParseStatus::Complete;
}

// Append mode keeps the entries of earlier runs.
RequestLog::RequestLog(const QString& path) : m_file(path) {
    m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// One compact JSON object per line. The flush makes each entry visible to a reader of the file at
// once, while the service is still running.
void RequestLog::write(QJsonObject entry) {
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}

RegionServer::RegionServer(const RegionData& data, QList<QSslCertificate> chain, QSslKey key, RequestLog& log,
                           QObject* parent)
    : QTcpServer(parent), m_data(data), m_chain(std::move(chain)), m_key(std::move(key)), m_log(log) {}

// The socket belongs to the server, and the session belongs to the socket, so neither needs to be
// stored. Certificate, key and protocol must be set, and the session's signals connected, before
// the handshake starts; otherwise its outcome could go unlogged. Clients are asked for no
// certificate: they identify themselves in the credential body.
void RegionServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificateChain(m_chain);
    socket->setPrivateKey(m_key);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    new ClientSession(socket, m_data, m_log);
    socket->startServerEncryption();
}

ClientSession::ClientSession(QSslSocket* socket, const RegionData& data, RequestLog& log)
    : QObject(socket), m_socket(socket), m_data(data), m_log(log), m_idle(new QTimer(this)) {
    // Kept as text because the socket forgets its peer's address once it is disconnected, and
    // later entries still need it.
    m_peer = socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
    m_log.write(entry(QStringLiteral("accepted")));
    m_idle->setSingleShot(true);
    m_idle->start(kIdleMs);
    // Only incoming data restarts this timer, so a client that stays silent for two minutes is cut
    // off, even in the middle of a handshake.
    connect(m_idle, &QTimer::timeout, m_socket, &QSslSocket::abort);
    connect(socket, &QSslSocket::encrypted, this,
            [this] { m_log.write(entry(QStringLiteral("encrypted"))); });
    connect(socket, &QSslSocket::readyRead, this, &ClientSession::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Errors after the handshake, such as the client closing the connection, are ordinary and
        // are not logged.
        if (!m_socket->isEncrypted()) {
            QJsonObject e = entry(QStringLiteral("tls-failed"));
            e.insert(QStringLiteral("error"), m_socket->errorString());
            m_log.write(e);
        }
    });
    // Deleting the socket also deletes this session and its idle timer, which are its children.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
}

QJsonObject ClientSession::entry(const QString& event) const {
    QJsonObject e;
    e.insert(QStringLiteral("event"), event);
    e.insert(QStringLiteral("peer"), m_peer);
    return e;
}

void ClientSession::onReadyRead() {
    m_idle->start(kIdleMs);
    m_buffer += m_socket->readAll();
    if (m_buffer.size() > kMaxBuffer) {
        m_log.write(entry(QStringLiteral("overflow")));
        m_socket->abort();
        return;
    }
    processBuffer();
}

// Handles as many complete requests as the buffer holds, so several sent in one go are answered in
// order. It stops while a reply is pending; finish() calls it again.
void ClientSession::processBuffer() {
    while (!m_busy && !m_closing) {
        Request request;
        QString why;
        switch (parseRequest(m_buffer, request, &why)) {
        case ParseStatus::Incomplete:
            return;
        case ParseStatus::Bad: {
            QJsonObject e = entry(QStringLiteral("bad-request"));
            e.insert(QStringLiteral("error"), why);
            m_log.write(e);
            // After a malformed request there is no telling where the next one would start, so the
            // rest is dropped and the connection closed.
            m_buffer.clear();
            m_socket->write(replyHeader("400 Bad Request", "text/plain", "0"));
            closeGracefully();
            return;
        }
        case ParseStatus::Complete:
            // Must come before handle(): an undelayed reply runs through finish() back into
            // processBuffer(), which would otherwise parse the same request again.
            m_buffer.remove(0, static_cast<int>(request.consumed));
            handle(request);
            break;
        }
    }
}

// Logs the request with its outcome before anything is delivered, so the entry exists even when a
// fault drops the reply. Of the password only the byte count is logged.
void ClientSession::handle(const Request& r) {
    QJsonObject e = entry(QStringLiteral("request"));
    e.insert(QStringLiteral("requestLine"), QString::fromUtf8(r.requestLine));
    QJsonArray headers;
    for (const QByteArray& line : r.headerLines)
        headers.append(QString::fromUtf8(line));
    e.insert(QStringLiteral("headers"), headers);
    e.insert(QStringLiteral("path"), QString::fromUtf8(r.path));

    QString target;
    QByteArray reply;
    bool closeAfter = false;
    Faults faults;
    QString outcome;

    if (r.isCommand) {
        e.insert(QStringLiteral("verb"), QString::fromUtf8(r.verb));
        e.insert(QStringLiteral("bodyPrefix"), QString::fromUtf8(r.bodyPrefix));
        e.insert(QStringLiteral("lengths"), QJsonArray{r.lengths[0], r.lengths[1], r.lengths[2]});
        e.insert(QStringLiteral("bodyBytes"), r.bodyBytes);
        e.insert(QStringLiteral("group"), r.group);
        e.insert(QStringLiteral("user"), r.user);
        const Account* account = m_data.find(r.group, r.user);
        // Taken as soon as group and user match, whatever the password, so refusals can be delayed
        // or split too. An unknown account gets no faults.
        if (account)
            faults = account->faults;
        const bool known = account && verifyPassword(account->passwordHash, r.password);
        const bool allowed = known && account->allowed;
        if (r.path == "/isusercommand") {
            target = QStringLiteral("activation");
            if (allowed && r.verb == "requestactivate") {
                // Points into the account list and stays set for the life of the connection; a
                // later refusal does not clear it, and another activation replaces it.
                m_activated = account;
                // The certName fault changes only the answer. File requests are still matched
                // against the account's real name, so a client that uses the false one gets 404.
                reply = textReply(faults.certName.value_or(account->certName.toUtf8()) + '\n');
                outcome = QStringLiteral("activated");
            } else {
                reply = textReply("your permission is not allowed\n");
                outcome = QStringLiteral("refused");
            }
        } else if (r.path == "/isuserstatuscommand") {
            target = QStringLiteral("status");
            closeAfter = !faults.keepOpen;
            QByteArray body;
            if (allowed && r.verb == "pcuserrequest") {
                if (faults.statusBody) {
                    body = *faults.statusBody;
                } else {
                    for (const Device& d : account->devices)
                        body += QStringList{d.name, d.ip, d.status, d.remark, d.model}
                                    .join(QLatin1Char('-'))
                                    .toUtf8() +
                                '\n';
                }
                // Adds exactly statusPadding bytes in lines of at most 64, LF included: 130 gives
                // lines of 64, 64 and 2 bytes. It also follows a statusBody override.
                for (qint64 left = faults.statusPadding; left > 0; left -= 64)
                    body += QByteArray(static_cast<int>(qMin<qint64>(left, 64) - 1), '#') + '\n';
                outcome = QStringLiteral("devices");
            } else {
                body = "user does not exist\n";
                outcome = QStringLiteral("unknown-user");
            }
            // At least one byte is needed, or the announced length below would come out as -1.
            if (body.isEmpty())
                body = "\n";
            // The service announces one byte less than it sends.
            QByteArray length = QByteArray::number(body.size() - (faults.exactContentLength ? 0 : 1));
            if (faults.contentLength)
                length = *faults.contentLength;
            reply = replyHeader("200 OK", "text/plain; charset=utf-8", length) + body;
        } else {
            target = QStringLiteral("quit");
            closeAfter = !faults.keepOpen;
            if (allowed && r.verb == "pcuserrequest") {
                reply = textReply("server has removed corresponding pf file!");
                outcome = QStringLiteral("removed");
            } else {
                reply = textReply("user does not exist");
                outcome = QStringLiteral("unknown-user");
            }
        }
    } else {
        // Files are handed out only on the connection that activated their certificate name.
        static const char* const suffixes[5] = {"ca.crt", "ta.key", ".crt", ".key", ".ovpn"};
        static const char* const stored[5] = {"ca.crt", "ta.key", "client.crt", "client.key", "client.ovpn"};
        int index = -1;
        if (m_activated) {
            faults = m_activated->faults;
            for (int i = 0; i < 5 && index < 0; ++i) {
                if (r.path == '/' + m_activated->certName.toUtf8() + suffixes[i])
                    index = i;
            }
        }
        // A path that matches nothing, or any file request before activation, has the plain target
        // "file", which "file1" to "file5" in a fault list do not cover.
        target = index < 0 ? QStringLiteral("file") : QStringLiteral("file%1").arg(index + 1);
        const std::optional<QByteArray> content =
            index < 0 ? std::nullopt
                      : m_data.certificateFile(m_activated->certName, QString::fromLatin1(stored[index]));
        if (content) {
            reply = replyHeader("200 OK", "application/octet-stream", QByteArray::number(content->size())) +
                    *content;
            outcome = QStringLiteral("file");
        } else {
            reply = replyHeader("404 Not Found", "text/plain", "0");
            outcome = QStringLiteral("not-found");
        }
    }
    // Removes the whole header including the blank line, so the client receives the bare body.
    if (Faults::targets(faults.noHeaderEnd, target)) {
        const int end = reply.indexOf(kHeaderEnd);
        if (end >= 0)
            reply = reply.mid(end + kHeaderEnd.size());
    }
    e.insert(QStringLiteral("target"), target);
    e.insert(QStringLiteral("outcome"), outcome);
    m_log.write(e);
    deliver(target, faults, reply, closeAfter);
}

void ClientSession::deliver(const QString& target, const Faults& faults, const QByteArray& reply,
                            bool closeAfter) {
    m_busy = true;
    // Captures copies, because the caller's reply and faults are gone by the time a timer runs it.
    // Passing `this` to the timers drops the call if the session is deleted meanwhile.
    auto send = [this, target, faults, reply, closeAfter] {
        if (Faults::targets(faults.closeBeforeReply, target)) {
            closeGracefully();
            return;
        }
        if (Faults::targets(faults.splitReply, target) && reply.size() > 1) {
            // The first write carries the header and half of the body.
            const int end = reply.indexOf(kHeaderEnd);
            const int bodyStart = end < 0 ? 0 : end + kHeaderEnd.size();
            // With a 100-byte header and an 11-byte body the cut is at 105. Without a header end
            // the whole reply is halved.
            const int at = qMax(1, bodyStart + (reply.size() - bodyStart) / 2);
            m_socket->write(reply.left(at));
            // Pushes the first part out now, so that it isn't joined with the second one.
            m_socket->flush();
            QTimer::singleShot(kSplitPauseMs, this, [this, reply, at, closeAfter] {
                m_socket->write(reply.mid(at));
                finish(closeAfter);
            });
            return;
        }
        m_socket->write(reply);
        finish(closeAfter);
    };
    if (faults.delayMs > 0 && (faults.delayOn.isEmpty() || Faults::targets(faults.delayOn, target)))
        QTimer::singleShot(faults.delayMs, this, send);
    else
        send();
}

// Ends the current request. Clearing the flag has to come before processBuffer(), which returns at
// once while it is set.
void ClientSession::finish(bool closeAfter) {
    m_busy = false;
    if (closeAfter) {
        closeGracefully();
        return;
    }
    processBuffer();
}

void ClientSession::closeGracefully() {
    // Stops processBuffer() from taking up further requests while the remaining output drains.
    m_closing = true;
    // Sends what is pending, then the TLS close and the TCP close.
    m_socket->disconnectFromHost();
}

} // namespace region
