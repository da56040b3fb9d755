// Feeds arbitrary bytes to the parsers of service replies: the header end, the Content-Length
// value, the activation reply and the certificate-name check, and the counted read's bookkeeping
// with the input cut into chunks the way a socket might deliver it; and, as a served file, to the
// client configuration reader with its allowlist and to the credential file checks. Besides crashes
// and sanitizer reports, it checks the few properties the client relies on.

#include "client_config_policy.h"
#include "credential_file_check.h"
#include "openvpn_config_reader.h"
#include "service_protocol.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace service::protocol;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// QString::fromUtf8 drops a byte-order mark at the start: text round-trips without it.
QByteArray withoutByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// The input as a served file: the client configuration, or one of the credential files.
void checkServedFile(const QByteArray& file) {
    const service::openvpn_config::ReadResult read = service::openvpn_config::read(file);
    if (read.ok) {
        int previous = 0;
        for (const service::openvpn_config::Directive& directive : read.directives) {
            require(directive.line > previous);
            previous = directive.line;
        }
    } else {
        require(read.errorLine >= 1 && !read.error.isEmpty());
        require(read.directives.isEmpty() && read.blocks.isEmpty());
    }

    const QStringList ownFiles{QStringLiteral("/c/ca.crt"), QStringLiteral("/c/n.crt"),
                               QStringLiteral("/c/n.key"), QStringLiteral("/c/ta.key")};
    const service::client_config::Verdict verdict = service::client_config::check(file, ownFiles);
    require(verdict.accepted == verdict.refusal.isEmpty());
    if (verdict.accepted) {
        require(read.ok);
        for (const service::openvpn_config::Directive& directive : read.directives) {
            for (const char* never :
                 {"up", "down", "script-security", "plugin", "config", "management", "log", "status",
                  "writepid", "cd", "chroot", "setenv", "redirect-gateway", "redirect-private", "dhcp-option",
                  "dns", "block-outside-dns", "route-method"})
                require(directive.name != never);
            // Nothing accepted undoes the program's own pull filters or weakens the control channel.
            if (directive.name == "pull-filter")
                require(directive.params.value(0) == "ignore");
            if (directive.name == "tls-version-min" || directive.name == "tls-version-max")
                require(directive.params.value(0) == "1.2" || directive.params.value(0) == "1.3");
            if (directive.name == "tls-cipher" || directive.name == "tls-ciphersuites") {
                for (const QByteArray& entry :
                     directive.params.join(':').toLower().replace(',', ':').replace(' ', ':').split(':'))
                    require(entry.startsWith('!') || entry.startsWith('-') ||
                            (!entry.contains("null") && entry != "@seclevel=0"));
            }
        }
    }
    for (const QChar c : verdict.refusal)
        require(c.unicode() >= 0x20 && c.unicode() < 0x7F);

    for (const auto kind :
         {service::credential_files::Kind::Certificates, service::credential_files::Kind::PrivateKey,
          service::credential_files::Kind::StaticKey}) {
        if (service::credential_files::holds(kind, file))
            require(file.contains("-----BEGIN ") && file.contains("-----END "));
    }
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
    require((end < 0) == !body.has_value());
    if (body)
        require(body->size() == reply.size() - end - 4);

    const std::optional<qint64> length = contentLength(end < 0 ? reply : reply.left(end));
    if (length)
        require(*length >= 0);

    const ActivationReply activation = parseActivationReply(reply);
    if (activation.kind == ActivationReply::Kind::Name && isPlainCertName(activation.name)) {
        require(!activation.name.contains('/') && !activation.name.contains('\\') &&
                !activation.name.contains(':') && !activation.name.contains("..") &&
                !activation.name.isEmpty());
        require(QString::fromUtf8(activation.name.constData(), activation.name.size()).toUtf8() ==
                withoutByteOrderMark(activation.name));
    }

    if (isValidUtf8(reply))
        require(QString::fromUtf8(reply.constData(), reply.size()).toUtf8() == withoutByteOrderMark(reply));

    CountedReply counted;
    for (int at = 0; at < reply.size() && counted.state() == CountedReply::State::NeedMore; at += chunk)
        counted.feed(reply.mid(at, chunk));
    if (counted.state() == CountedReply::State::Complete) {
        // Complete means a header with a length, and exactly one byte more body than it said.
        require(end >= 0 && length.has_value());
        require(counted.text().toUtf8() ==
                withoutByteOrderMark(reply.mid(end + 4, static_cast<int>(*length) + 1)));
        // What the status query does next: lines, and fields at each "-".
        const QStringList lines = counted.text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            (void)line.split(QLatin1Char('-'));
    }
    if (counted.state() == CountedReply::State::Failed)
        require(!counted.error().isEmpty());

    checkServedFile(reply);
    return 0;
}
