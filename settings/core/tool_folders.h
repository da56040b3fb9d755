#pragma once

#include <QString>

class AppLog;
namespace platform {
class Platform;
}

namespace settings {

// Where the three outside tools are found. Widget-free.
class ToolFolders final {
public:
    // The executable names as this platform spells them ("RORuzadiz.exe" on Windows).
    static QString managerName();
    static QString vncViewerName();   // "vncviewer.exe"
    static QString openVpnRelative(); // "bin/openvpn.exe"
    static const char* const
        kSuiteProgramName; // the suite's main program, as its document association names it

    // The folder holds the manager tool / the VNC viewer / "bin/" + the OpenVPN client.
    // An empty folder names no folder and holds nothing.
    static bool holdsManagerTool(const QString& folder);
    static bool holdsVncViewer(const QString& folder);
    static bool holdsOpenVpnClient(const QString& folder);

    // The suite folder according to the suite's document association in the registry, if the manager
    // tool is there; otherwise empty text.
    static QString managerToolFolderFromRegistry(platform::Platform& platform, AppLog& log);
};

} // namespace settings
