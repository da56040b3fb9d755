#pragma once

// Starting the configuration suite's manager tool against a device, and the VNC viewer, without any
// widget: the parameter file "Para.dat", the mode words, the tests of the tool folders and the
// start itself. The click handlers (launch.cpp) show the outcome in the user tab.

#include "messages.h"
#include "start_failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class AppLog;
namespace platform {
class Platform;
}

namespace devices {

// The manager tool's and the viewer's file names on this system ("RORuzadiz.exe" on Windows).
QString managerToolName();
QString vncViewerName();

// The mode the manager tool starts in.
enum CommandFlag : int { kUpload = 0, kDownload = 1, kNetworkPort = 2 };
QString modeWord(CommandFlag mode); // "UPLOAD", "DOWNLOAD", "NETWORKPORT"
// The mode of a list-view button by its column: 3 upload, 5 pass-through, any other download.
CommandFlag commandFlagForColumn(int column);

// The device address p0 + p1·2^8 + p2·2^16 + p3·2^24 from the first four parts of the dotted
// address; further parts are ignored, the parts are not range-tested.
struct DeviceAddress {
    bool numeric = false; // every one of the four parts is a whole decimal number
    bool fits = false;    // the sum lies in the unsigned 32-bit range
    quint32 value = 0;    // valid when both hold
};
DeviceAddress formDeviceAddress(const QStringList& ipParts);

// The 16 bytes of "Para.dat", little-endian: 1, the address, 0x5555, 1, 115200.
QByteArray paraDatBytes(quint32 address);

// Writes "Para.dat" into the folder through a temporary file that replaces the old one only once
// it is complete and closed, so the tool never reads a half-written file. False with the reason
// when the folder is not set or the file cannot be written.
bool writeParaDat(const QString& folder, const QByteArray& bytes, QString* error = nullptr);

// The operating system as the launch needs it; tests replace it to make a start fail or a tool
// vanish between the two tests of its presence.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool isFolder(const QString& path);
    virtual bool exists(const QString& path);
    // Why the program at `path`, or the folder it lies in, may be changed by others than
    // administrators; empty text when it may not. This program runs elevated: what it starts from
    // there, and what it writes there, could be anybody's.
    virtual QString untrustedReason(const QString& path) = 0;
    // Starts the program directly (no shell), detached, not waited for and with no handle kept.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;
    // The system's reason the last refused startDetached gave.
    virtual platform::StartFailure lastStartFailure() const = 0;
};

// Starts through the platform: the program and its working folder in the system's own form, and
// nothing of ours inherited (a pipe of the heartbeat's ping held by a tool would hold up the close).
class PlatformLauncher final : public ProcessLauncher {
public:
    explicit PlatformLauncher(platform::Platform& platform) : m_platform(platform) {}
    QString untrustedReason(const QString& path) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override;
    platform::StartFailure lastStartFailure() const override;

private:
    platform::Platform& m_platform;
};

enum class LaunchOutcome {
    Started,      // the tool runs; the message label is emptied
    BadAddress,   // a part of the address is not a whole number; nothing written, nothing shown
    FolderNotSet, // the suite folder is not set, not a folder, or lacks the tool
    ToolVanished, // the tool was gone at the moment of the start
    ToolFailed,   // any other failure of the test or the start
    Untrusted,    // others than administrators may change the suite folder; nothing written or started
};
// The text that an outcome puts into the message label (empty for a start).
QString launchMessage(LaunchOutcome outcome, bool chinese);

// Writes "Para.dat" for the device and starts the manager tool in `mode`, in the
// working directory. A refused start is logged with the system's reason ("Cannot start <tool>:
// error N: text"). A failed write is logged ("Open Para.dat error") and does not stop the start;
// any parameter file left from an earlier launch is removed then, so that the tool cannot act on
// another device than the one the user chose.
LaunchOutcome startManagerTool(const QStringList& ipParts, CommandFlag mode, const QString& managerToolFolder,
                               const QString& workingDirectory, AppLog& log, ProcessLauncher& launcher);

enum class VncOutcome { Started, NotFound, StartFailed, Untrusted };
QString vncMessage(VncOutcome outcome, bool chinese);
// An untrusted viewer is logged ("tool refused : <reason>") and not started; a refused start is
// logged with the system's reason.
VncOutcome startVncViewer(const QString& vncPath, const QString& workingDirectory, AppLog& log,
                          ProcessLauncher& launcher);

// The message when a clicked device's virtual IP has fewer than four parts.
inline constexpr MessagePair kCheckIpMessage{"请检查IP消息", "Please Check IP Message"};

} // namespace devices
