#pragma once

// Reading OpenVPN's log "openvpn.log" and judging from it whether the tunnel came up. No widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppContext;
namespace platform {
class Platform;
}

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

// Reads the log, keeping only the bytes from `fromOffset` on (the part appended since then). An
// offset beyond the end means the file was replaced meanwhile, and the whole file counts.
LogRead readLogLines(platform::Platform& platform, const QString& path, qint64 fromOffset = 0);

// The text OpenVPN writes once the tunnel is up.
inline constexpr const char* kInitializationCompleted = "Initialization Sequence Completed";

// Whether one line of the log (its LF kept or not) is OpenVPN's own completion line: its timestamp
// and the success text, alone or with OpenVPN's " With Errors".
bool isCompletionLine(const QString& line);

// Whether the lines a run of OpenVPN appended report the tunnel up: two or more lines, one of them
// OpenVPN's completion line. OpenVPN 2.6 writes more lines after that one, so it need not be the last.
bool logReportsConnected(const QStringList& linesOfThisRun);

// The log check of the connect progress: reads `ctx.tunnel.logPath` from `fromOffset` on, writes the log
// lines of a failed read, and judges the lines.
bool tunnelLogSaysConnected(AppContext& ctx, qint64 fromOffset);
