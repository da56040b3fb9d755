#pragma once

struct AppContext;
class AppLog;
namespace platform {
class Platform;
}

// The program's entry and end: elevation, the log, the single-instance check, the window with
// every control wired, the background watchers, the event loop and the close handler.

// True when the process runs with administrator rights.
bool is_admin(platform::Platform& platform);

// Opens "PLR.log" in the current working directory.
void initlogging(AppLog& log);

// Another instance of the program runs: more than one process carries this program's image name
// (each instance is one process, this one included).
bool anotherInstanceRuns(AppContext& ctx);

// The start-up loader: tool folders and language, the login tab, the remembered accounts. False when
// the tool folders could not be loaded.
bool search(AppContext& ctx);

// Builds the window into ctx.MainWindow / ctx.ui and prepares it up to the moment it is shown:
// panels hidden, every control connected, the install root and "openvpn.log" located, decorated,
// settings and accounts loaded, language applied.
void buildMainWindow(AppContext& ctx);

// The close handler: stops the watchers, signs out when OpenVPN runs, ends the system ping.
void closeMainWindow(AppContext& ctx);

// The whole run of the program; returns the process's exit code.
int runPellucorViewer(int argc, char** argv, platform::Platform& platform);
