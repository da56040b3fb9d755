#pragma once

// Reading OpenVPN's log "openvpn.log" and judging from it whether the tunnel came up. No widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>

class AppLog;
namespace platform {
class Platform;
}

namespace tunnel {

// The log's text split into lines the way a text-mode reader sees them: CR LF and a lone CR become
// LF, and each line keeps its LF (the last one has none when the file does not end with one).
QStringList splitLogLines(const QString& text);

// Bytes decoded as strict UTF-8; false on any byte sequence that is not UTF-8.
bool decodeUtf8Strict(const QByteArray& bytes, QString* text);

// One read of the log: first as UTF-8, then, when that fails, in the system's legacy code page.
// The error texts say why each attempt failed, for the caller's own log lines.
struct LogRead {
    bool ok = false;         // one of the two attempts gave the lines
    bool utf8Failed = false; // the first attempt failed (utf8Error says why)
    QString utf8Error;
    QString legacyError; // set when the second attempt failed too
    QStringList lines;
    qint64 fileSize = 0; // bytes in the file at the moment of reading
};

// The most one read of the log takes: a log the tunnel server or a long run made large is read by
// its newest part only.
inline constexpr qint64 kLogReadLimit = 1000000;

// Reads the log from `fromOffset` on (the part appended since then), at most `limit` bytes: of a
// longer part only the newest `limit` bytes, from the first line that starts in them. An offset
// beyond the end means the file was replaced meanwhile, and the whole file counts.
LogRead readLogLines(platform::Platform& platform, const QString& path, qint64 fromOffset = 0,
                     qint64 limit = kLogReadLimit);

// Where a rotated log goes: the log's path with ".1" appended, replacing an earlier one.
QString rotatedLogPath(const QString& path);

// Makes room in a log that grew too large. OpenVPN keeps its log open and appends to it, so a log it
// holds is never unlinked (the space would never come back and later reads would miss what it
// writes): it is emptied in place, and OpenVPN goes on writing at the new end. A log no OpenVPN holds
// is moved aside to rotatedLogPath(). False, with `error` set, when the log stays as it was.
bool rotateLog(const QString& path, bool heldByOpenVpn, QString* error);

// The text OpenVPN writes once the tunnel is up.
inline constexpr const char* kInitializationCompleted = "Initialization Sequence Completed";

// Whether one line of the log (its LF kept or not) is OpenVPN's own completion line: its timestamp
// and the success text, alone or with OpenVPN's " With Errors".
bool isCompletionLine(const QString& line);

// Whether the lines a run of OpenVPN appended report the tunnel up: two or more lines, one of them
// OpenVPN's completion line. OpenVPN 2.6 writes more lines after that one, so it need not be the last.
bool logReportsConnected(const QStringList& linesOfThisRun);

// The log check of the connect progress: reads the log at `logPath` from `fromOffset` on, writes the
// log lines of a failed read to `log`, and judges the lines.
bool tunnelLogSaysConnected(platform::Platform& platform, AppLog& log, const QString& logPath,
                            qint64 fromOffset);

} // namespace tunnel
