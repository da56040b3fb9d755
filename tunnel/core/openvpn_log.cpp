#include "openvpn_log.h"

#include "app_log.h"
#include "platform.h"
#include "tunnel_log_lines.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

namespace tunnel {

QStringList splitLogLines(const QString& input) {
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    int start = 0;
    while (start < text.size()) {
        const int lf = text.indexOf(QLatin1Char('\n'), start);
        const int end = lf < 0 ? text.size() : lf + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

bool decodeUtf8Strict(const QByteArray& bytes, QString* text) {
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

LogRead readLogLines(platform::Platform& platform, const QString& path, qint64 fromOffset, qint64 limit) {
    LogRead read;
    QFile file(path);
    QByteArray bytes;
    QString openError;
    if (file.open(QIODevice::ReadOnly)) {
        read.fileSize = file.size();
        qint64 start = fromOffset > 0 && fromOffset <= read.fileSize ? fromOffset : 0;
        // Cut to the newest `limit` bytes, and one before them to tell whether a line starts there.
        const bool cut = read.fileSize - start > limit;
        if (cut)
            start = read.fileSize - limit - 1;
        if (file.seek(start))
            bytes = file.read(read.fileSize - start);
        else
            openError = QStringLiteral("%1: '%2'").arg(file.errorString(), path);
        // A cut read keeps only the lines that start in it: never half a line or half a character.
        if (cut) {
            const int lf = bytes.indexOf('\n');
            bytes.remove(0, lf < 0 ? bytes.size() : lf + 1);
        }
    } else {
        openError = QStringLiteral("%1: '%2'").arg(file.errorString(), path);
    }

    QString text;
    if (openError.isEmpty() && decodeUtf8Strict(bytes, &text)) {
        read.ok = true;
        read.lines = splitLogLines(text);
        return read;
    }
    read.utf8Failed = true;
    read.utf8Error = openError.isEmpty()
                         ? QStringLiteral("'utf-8' codec can't decode the bytes of '%1'").arg(path)
                         : openError;
    if (!openError.isEmpty()) {
        read.legacyError = openError;
        return read;
    }
    const auto legacy = platform.decodeLegacyCodePage(bytes.toStdString());
    if (!legacy.ok) {
        read.legacyError = QString::fromStdString(legacy.error);
        return read;
    }
    read.ok = true;
    read.lines = splitLogLines(QString::fromStdString(legacy.value));
    return read;
}

QString rotatedLogPath(const QString& path) {
    return path + QStringLiteral(".1");
}

bool rotateLog(const QString& path, bool heldByOpenVpn, QString* error) {
    QFile log(path);
    if (heldByOpenVpn) {
        // Emptied, not replaced: OpenVPN appends to the file it opened.
        if (!log.open(QIODevice::ReadWrite) || !log.resize(0)) {
            *error = log.errorString();
            return false;
        }
        return true;
    }
    if (!log.exists()) {
        *error = QStringLiteral("no log at '%1'").arg(path);
        return false;
    }
    const QString rotated = rotatedLogPath(path);
    QFile::remove(rotated); // a rename does not replace

    if (!log.rename(rotated)) {
        *error = log.errorString();
        return false;
    }
    return true;
}

bool isCompletionLine(const QString& line) {
    // OpenVPN's timestamp (with microseconds from verb 4 on), then its message and nothing else: a
    // resolve error or an echoed message that merely holds the text has a prefix of its own. Route
    // errors add OpenVPN's own " With Errors" (and on Windows a pointer to its FAQ); the tunnel is up.
    static const QRegularExpression kLine(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(?: us=[0-9]{6})? %1"
                       "(?: With Errors(?: \\( see http://openvpn\\.net/faq\\.html#dhcpclientserv \\))?)?")
            .arg(QRegularExpression::escape(QLatin1String(kInitializationCompleted)))));
    QString text = line;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return kLine.match(text).hasMatch();
}

bool logReportsConnected(const QStringList& linesOfThisRun) {
    if (linesOfThisRun.size() < 2)
        return false;
    return std::any_of(linesOfThisRun.cbegin(), linesOfThisRun.cend(), isCompletionLine);
}

bool tunnelLogSaysConnected(platform::Platform& platform, AppLog& log, const QString& logPath,
                            qint64 fromOffset) {
    const LogRead read = readLogLines(platform, logPath, fromOffset);
    if (read.utf8Failed)
        log.warning(QString::fromUtf8(log_lines::kOpenVpnLogUtf8Unreadable).arg(read.utf8Error));
    if (!read.ok) {
        log.error(QString::fromUtf8(log_lines::kOpenVpnLogAnsiUnreadable).arg(read.legacyError));
        return false;
    }
    return logReportsConnected(read.lines);
}

} // namespace tunnel
