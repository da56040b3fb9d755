/*
 * Decodes the raw output of the system ping and judges from the text whether the server answered,
 * without reading the words around the figures except for one Linux message.
 */
#include "ping_output.h"

#include "openvpn_log.h"
#include "platform.h"

#include <QRegularExpression>

namespace tunnel {

PingVerdict judgePingOutput(const QString& output, PingFormat format) {
    static const QRegularExpression echoReply(QStringLiteral("\\bttl=\\d"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Blanks may stand between digit and sign, so "25 %" counts like "25%" and "%25". The figure's
    // value is not read: it only shows that this is a ping report.
    static const QRegularExpression lossFigure(QStringLiteral("\\d\\s*%|%\\s*\\d"));
    PingVerdict verdict;
    verdict.alive = echoReply.match(output).hasMatch();
    if (verdict.alive || lossFigure.match(output).hasMatch())
        return verdict;
    if (format == PingFormat::Linux && output.contains(QLatin1String("Network is unreachable")))
        return verdict; // down
    verdict.error = QStringLiteral("no loss figure in the ping output");
    return verdict;
}

bool decodePingOutput(platform::Platform& platform, const std::string& bytes, QString* text, QString* error) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    // The strict decoder has to come first: a legacy code page can accept UTF-8 bytes as well and
    // turn them into wrong characters without an error.
    if (decodeUtf8Strict(raw, text))
        return true;
    const auto legacy = platform.decodeLegacyCodePage(bytes);
    if (!legacy.ok) {
        *error = QString::fromStdString(legacy.error);
        return false;
    }
    *text = QString::fromStdString(legacy.value);
    return true;
}

} // namespace tunnel
