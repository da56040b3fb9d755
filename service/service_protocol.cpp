/*
 * Builds the bytes of a request and takes replies apart, by two routes. A reply held in one piece
 * is split at its first empty line by replyBody, on which parseActivationReply builds; the name it
 * returns is raw and must still pass isPlainCertName. A reply that comes in chunks is fed to
 * CountedReply, which collects the header, asks contentLength how much body to expect, counts it
 * down and checks it with isValidUtf8 before decoding.
 */
#include "service_protocol.h"

namespace service::protocol {

namespace {

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

QByteArray credentialBody(const QString& verb, const QString& group, const QString& user,
                          const QString& password) {
    // Converted first so that the sizes count bytes, not characters: verb "v", group "ab", user
    // "é" and password "xyz" give "v+2+2+3+abéxyz" and LF. The lengths let a field itself contain
    // "+".
    const QByteArray g = group.toUtf8();
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    QByteArray body = verb.toUtf8();
    body += '+' + QByteArray::number(g.size()) + '+' + QByteArray::number(u.size()) + '+' +
            QByteArray::number(p.size()) + '+';
    body += g + u + p;
    body += '\n';
    return body;
}

QByteArray serviceRequest(const QString& address, quint16 port, const QString& path, const QByteArray& body) {
    const QByteArray host = address.toUtf8();
    // The path goes in unescaped, so it must hold no blank or line break, which would end the
    // request target early.
    QByteArray request =
        "GET https://" + host + ':' + QByteArray::number(port) + path.toUtf8() + " HTTP/1.1\r\n";
    request += "Host:" + host + "\r\n";
    request += "Connection: close \r\n";
    request += "\r\n";
    request += body;
    return request;
}

int headerEnd(const QByteArray& reply) {
    return reply.indexOf(kHeaderEnd);
}

std::optional<QByteArray> replyBody(const QByteArray& reply) {
    const int end = headerEnd(reply);
    if (end < 0)
        return std::nullopt;
    return reply.mid(end + kHeaderEnd.size());
}

std::optional<qint64> contentLength(const QByteArray& header) {
    static const QByteArray name = QByteArrayLiteral("content-length:");
    int lineStart = 0;
    // The test is <= so that an empty last line is still visited; the step after it puts lineStart
    // past the end.
    while (lineStart <= header.size()) {
        int lineEnd = header.indexOf("\r\n", lineStart);
        if (lineEnd < 0)
            lineEnd = header.size();
        const QByteArray line = header.mid(lineStart, lineEnd - lineStart);
        if (line.size() >= name.size() && line.left(name.size()).toLower() == name) {
            int i = name.size();
            int end = line.size();
            while (i < end && isBlank(line.at(i)))
                ++i;
            while (end > i && isBlank(line.at(end - 1)))
                --end;
            // The first matching line decides: an empty or malformed value ends the search, and
            // later lines are not tried.
            if (i == end)
                return std::nullopt;
            qint64 value = 0;
            for (; i < end; ++i) {
                const char c = line.at(i);
                if (c < '0' || c > '9')
                    return std::nullopt;
                // Stops before value * 10 + 9 could overflow qint64, and leaves room for the one
                // that feed() adds.
                if (value > (Q_INT64_C(1) << 62) / 10)
                    return std::nullopt;
                value = value * 10 + (c - '0');
            }
            return value;
        }
        lineStart = lineEnd + 2;
    }
    return std::nullopt;
}

bool isValidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = bytes.size();
    int i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c == 0xE0) {
            extra = 2;
            lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            extra = 2;
        } else if (c == 0xED) {
            extra = 2;
            hi = 0x9F; // no surrogates
        } else if (c == 0xF0) {
            extra = 3;
            lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            extra = 3;
        } else if (c == 0xF4) {
            extra = 3;
            hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // Must come before the reads below: E2 82 at the end leaves 1 byte where 2 are needed.
        if (n - i - 1 < extra)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

ActivationReply parseActivationReply(const QByteArray& reply) {
    ActivationReply result;
    const std::optional<QByteArray> body = replyBody(reply);
    if (!body)
        return result;
    // Cuts at the last LF only: "a\nb\n" gives "a\nb", whose inner LF isPlainCertName would
    // refuse.
    const int lastLf = body->lastIndexOf('\n');
    result.name = lastLf < 0 ? *body : body->left(lastLf);
    result.kind =
        result.name.contains(kRefusalText) ? ActivationReply::Kind::Refused : ActivationReply::Kind::Name;
    return result;
}

bool isPlainCertName(const QByteArray& name) {
    if (name.isEmpty() || !isValidUtf8(name) || name.contains(".."))
        return false;
    for (const char ch : name) {
        // Without the cast, bytes from 0x80 up are negative where char is signed and would count
        // as control characters, refusing every non-ASCII name.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == ' ' || c == '/' || c == '\\' || c == ':' || c == '"')
            return false;
    }
    return true;
}

CountedReply::State CountedReply::fail(const QString& why) {
    // Final: feed() ignores any chunk after this.
    m_state = State::Failed;
    m_error = why;
    m_buffer.clear();
    return m_state;
}

CountedReply::State CountedReply::feed(const QByteArray& chunk) {
    if (m_state != State::NeedMore)
        return m_state;

    if (!m_headerDone) {
        m_buffer += chunk;
        // Searches all that has been collected, so a CR LF CR LF split between two chunks is
        // found.
        const int end = headerEnd(m_buffer);
        if (end < 0) {
            if (m_buffer.size() > kMaxHeaderBytes)
                return fail(QStringLiteral("no header end within %1 bytes").arg(kMaxHeaderBytes));
            return m_state;
        }
        const std::optional<qint64> announced = contentLength(m_buffer.left(end));
        if (!announced)
            return fail(QStringLiteral("no usable Content-Length in the reply header"));
        // The service always sends one byte more than it announces.
        const qint64 expected = *announced + 1;
        if (expected > kMaxCountedBody)
            return fail(QStringLiteral("Content-Length %1 exceeds the limit of %2 bytes")
                            .arg(*announced)
                            .arg(kMaxCountedBody));
        m_buffer.remove(0, end + kHeaderEnd.size());
        m_headerDone = true;
        m_expected = expected;
        // Content-Length 10 means 11 expected; if 4 came with the header, 7 remain. Another 7
        // complete the reply, while 8 make this -1 for good.
        m_remaining = expected - m_buffer.size();
    } else {
        m_remaining -= chunk.size();
        // Past the announced length the reply can never complete; the bytes are counted, not kept.
        if (m_remaining >= 0)
            m_buffer += chunk;
    }

    // The difference is the number of body bytes received, kept or not: 11 - (-1) = 12. An
    // overshooting reply stays in NeedMore until that number passes the limit.
    if (m_remaining < 0 && m_expected - m_remaining > kMaxCountedBody)
        return fail(QStringLiteral("reply body exceeds the limit of %1 bytes").arg(kMaxCountedBody));
    if (m_remaining != 0)
        return m_state;
    // fromUtf8() would replace bad bytes silently, so they must be caught first.
    if (!isValidUtf8(m_buffer))
        return fail(QStringLiteral("reply body is not valid UTF-8"));
    // The sized overload: the QByteArray one would stop at the first NUL byte.
    m_text = QString::fromUtf8(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    m_state = State::Complete;
    return m_state;
}

} // namespace service::protocol
