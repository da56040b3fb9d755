// Feeds arbitrary bytes to the parsers of service replies: the header end, the Content-Length
// value, the activation reply and the certificate-name check, and the counted read's bookkeeping
// with the input cut into chunks the way a socket might deliver it. Besides crashes and sanitizer
// reports, it checks the few properties the client relies on.

#include "service_protocol.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace service_protocol;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the chunk size; the rest is the reply.
    const int chunk = data[0] % 97 + 1;
    const QByteArray reply(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    const int end = headerEnd(reply);
    const std::optional<QByteArray> body = replyBody(reply);
    check((end < 0) == !body.has_value());
    if (body)
        check(body->size() == reply.size() - end - 4);

    const std::optional<qint64> length = contentLength(end < 0 ? reply : reply.left(end));
    if (length)
        check(*length >= 0);

    const ActivationReply activation = parseActivationReply(reply);
    if (activation.kind == ActivationReply::Kind::Name && isPlainCertName(activation.name)) {
        check(!activation.name.contains('/') && !activation.name.contains('\\') &&
              !activation.name.contains(':') && !activation.name.contains("..") &&
              !activation.name.isEmpty());
        check(QString::fromUtf8(activation.name.constData(), activation.name.size()).toUtf8() ==
              activation.name);
    }

    if (isValidUtf8(reply))
        check(QString::fromUtf8(reply.constData(), reply.size()).toUtf8() == reply);

    CountedReply counted;
    for (int at = 0; at < reply.size() && counted.state() == CountedReply::State::NeedMore; at += chunk)
        counted.feed(reply.mid(at, chunk));
    if (counted.state() == CountedReply::State::Complete) {
        // Complete means a header with a length, and exactly one byte more body than it said.
        check(end >= 0 && length.has_value());
        check(counted.text().toUtf8() == reply.mid(end + 4, static_cast<int>(*length) + 1));
        // What the status query does next: lines, and fields at each "-".
        const QStringList lines = counted.text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            (void)line.split(QLatin1Char('-'));
    }
    if (counted.state() == CountedReply::State::Failed)
        check(!counted.error().isEmpty());
    return 0;
}
