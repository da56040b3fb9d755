/*
 * Turns the raw bytes of a system ping into an alive or down verdict. decodePingOutput comes first
 * and yields text, which judgePingOutput then searches for the loss figure in the given platform's
 * format. No state is kept between calls except the compiled patterns.
 */
#include "ping_output.h"

#include "openvpn_log.h"
#include "platform.h"

#include <QRegularExpression>

PingVerdict judgePingOutput(const QString& output, PingFormat format) {
    PingVerdict verdict;
    if (format == PingFormat::Windows) {
        static const QRegularExpression lossFigure(QStringLiteral("\\(\\d+%"));
        const QRegularExpressionMatch first = lossFigure.match(output);
        if (!first.hasMatch()) {
            verdict.error = QStringLiteral("no loss figure in the ping output");
            return verdict;
        }
        verdict.alive = first.captured(0) != QLatin1String("(100%") && output.contains(QLatin1String("TTL="));
        return verdict;
    }
    // The decimal part has to be in the pattern: without it "33.3333% packet loss" would match as
    // 3333 and read as down.
    static const QRegularExpression lossFigure(QStringLiteral("(\\d+(?:\\.\\d+)?)%"));
    const QRegularExpressionMatch first = lossFigure.match(output);
    if (!first.hasMatch()) {
        // The error stays empty here, so pingOnce logs nothing and only marks the tunnel down.
        if (output.contains(QLatin1String("Network is unreachable")))
            return verdict; // down
        verdict.error = QStringLiteral("no loss figure in the ping output");
        return verdict;
    }
    verdict.alive = first.captured(1).toDouble() < 100.0;
    return verdict;
}

bool decodePingOutput(platform::Platform& platform, const std::string& bytes, QString* text, QString* error) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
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
