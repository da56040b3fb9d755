#pragma once

// Starting, watching and ending the OpenVPN process this program starts, through the handle the
// platform keeps for it. Nothing of the same name that another program started is looked at or
// ended. No widgets: callers turn the outcomes into messages.

#include <QString>

struct AppContext;
struct TunnelState;
struct Timings;
namespace platform {
class Platform;
}

namespace tunnel {

// OpenVPN's log size limit before a start: a larger log is rotated first.
inline constexpr qint64 kLogLimitBeforeStart = 100000;

// OpenVPN's log is "openvpn.log" in the install root.
void placeOpenVpnLog(TunnelState& tunnel, const QString& installRoot);

// True while the OpenVPN process that this program started last still runs.
bool openVpnRunning(const TunnelState& tunnel);

// Ends the OpenVPN this program started (and whatever it started), when it runs; an accepted end is
// followed by the pause that lets it go (Timings::afterOpenVpnEnd). Does not wait for it to go.
void endStartedOpenVpn(TunnelState& tunnel, const Timings& timings);

// The log path and the command line of a tunnel start under `root`. The parameter text names both
// files with forward slashes only; the executable and the working folder (the install root) are in
// the system's own form. The program's own options (openvpn_own_options) stand between the log and
// the configuration; `StartOptions` says what else the start adds.
struct StartCommand {
    QString logPath;
    QString configPath;
    QString executable;
    QString parameters;
    QString workingFolder;
};
// What a start adds to the program's own options.
struct StartOptions {
    bool fullTunnel = false; // the deployment lets the tunnel take the default route and DNS
    QString proxyOptions;    // tunnel_proxy.h: given, they come right before the configuration
    // Given, the parameter text ends with --win-sys and this folder: OpenVPN for Windows otherwise
    // runs netsh.exe, route.exe and ipconfig.exe from the folder its environment's SystemRoot names.
    QString systemWindowsFolder;
};
StartCommand startCommand(const QString& installRoot, const QString& root, const StartOptions& options = {});

// Why the OpenVPN installation under `root` (its executable, the folders above it, the
// configuration folder) is not one that only administrators may change; empty text when it is, and
// when the executable is missing (the start reports that).
QString untrustedInstallation(platform::Platform& platform, const QString& installRoot, const QString& root);

// What a tunnel start came to.
enum class TunnelStart {
    ExecutableMissing, // bin/openvpn is not there: nothing was started
    Started,           // OpenVPN runs, held in `ctx.tunnel.openVpn`
    Refused,           // the system refused the start (`ctx.tunnel.lastStartFailure` says why)
    Interrupted,       // the start failed in an unforeseen way; nothing more is known
};

// Starts the tunnel: the end of the OpenVPN started before, a pause, the log size limit (rotateLog),
// then the start of bin/openvpn under `root` with this program's (administrator) rights, kept in
// `ctx.tunnel.openVpn`. `logSizeAtStart`, when given, receives the size of the log just before
// OpenVPN was started, so that only what this run appends is judged.
TunnelStart startTunnel(AppContext& ctx, const QString& root, qint64* logSizeAtStart = nullptr,
                        const QString& proxyOptions = QString());

// Stops the tunnel: endStartedOpenVpn, whose failure is passed over.
void stopTunnel(TunnelState& tunnel, const Timings& timings);

} // namespace tunnel
