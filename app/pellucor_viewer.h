#pragma once

#include <functional>

class QString;
struct AppContext;
class AppLog;
namespace platform {
class Platform;
}

namespace app {

// The program's entry and end: the install root, elevation, the log, the single-instance check, the
// window with every control wired, the background watchers, the event loop and the close handler.

// True when the process runs with administrator rights.
bool isAdministrator(platform::Platform& platform);

// Makes the executable's folder the working directory, whatever folder the program was started
// from, so that every file located from the working directory lies beside the executable. False
// (and the working directory unchanged) when the system cannot tell where the executable is.
bool enterInstallRoot(platform::Platform& platform);

// Opens "PLR.log" in the current working directory.
void openProgramLog(AppLog& log);

// The start-up loader: tool folders and language, the login tab, the remembered accounts. False when
// the tool folders could not be loaded.
bool loadStartupSettings(AppContext& ctx);

// The start-up up to the moment the window is shown, into ctx.window.main / ctx.window.ui:
// the install root, "openvpn.log" and the deployment located, the window assembled, every control
// connected, settings and accounts loaded, language applied.
void startUpMainWindow(AppContext& ctx);

// The close handler: stops the watchers, signs out when the tunnel this program started runs, ends
// the heartbeat's ping.
void shutDownOnClose(AppContext& ctx);

// Tells the user something before any window exists: a title and a text (both languages in one).
using StartupNotice = std::function<void(const QString& title, const QString& text)>;
// A message box of its own.
void showStartupNotice(const QString& title, const QString& text);

// The argument that marks the elevated relaunch of the program by itself.
inline constexpr const char* kElevatedArgument = "--elevated";

// The whole run of the program; returns the process's exit code.
int runPellucorViewer(int argc, char** argv, platform::Platform& platform,
                      const StartupNotice& notice = showStartupNotice);

} // namespace app
