#pragma once

// Starting, finding and ending the OpenVPN processes (and any other program by image name) through
// the platform layer. No widgets: callers turn the outcomes into messages.

#include <QString>
#include <QStringList>

struct AppContext;

// The image name of a program on this system: "openvpn" -> "openvpn.exe" on Windows.
QString systemImageName(const char* baseName);

// OpenVPN's log size limit before a start: a larger log is deleted first.
inline constexpr qint64 kLogLimitBeforeStart = 100000;

namespace OpenVPN {

// Starts command[0] elevated with the other items joined by blanks as its parameter text, hidden
// unless `show`. An accepted request is followed by the elevated-start pause; a refused one is not,
// and the caller is not told.
void RunAsAdmin(AppContext& ctx, const QStringList& command, bool show = false);

// True when at least one process of this image name runs (the query by name). Any failure: false.
bool check_exsit(AppContext& ctx, const QString& imageName);

// Ends OpenVPN's front end and the tunnel process by image name, each accepted request followed by
// the elevated-start pause. Does not wait for them to go.
void killStep(AppContext& ctx);

// The log path and the command line of a tunnel start under `root`, with forward slashes only.
struct StartCommand {
    QString logPath;
    QString configPath;
    QString executable;
    QString parameters;
};
StartCommand startCommand(const QString& installRoot, const QString& root);

// Starts the tunnel: kill step, pause, log size limit, then the elevated start of bin/openvpn under
// `root`. False only when that executable is missing. `logSizeAtStart`, when given, receives the
// size of the log just before OpenVPN was started, so that only what this run appends is judged.
bool DoConnect(AppContext& ctx, const QString& root, qint64* logSizeAtStart = nullptr);

// Stops the tunnel: the kill step alone.
void DoDisconnect(AppContext& ctx);

} // namespace OpenVPN

// The main module's presence check: a full enumeration, counting exact matches. With `countFlag`
// true only when more than one runs: each instance of the program is a single process, so a second
// one means another instance.
// A failed enumeration is logged and counts as not running.
bool check_exsit(AppContext& ctx, const QString& imageName, bool countFlag = false);

// Ends every process of this image name on the machine, when at least one runs.
void killexe(AppContext& ctx, const QString& imageName);
