#pragma once

#include "messages.h"

#include <QString>

struct MachinePolicy;
namespace platform {
class Platform;
}
struct SavedPathSettings;
class AppLog;

namespace settings {

// The tool folders and the language preference kept in "path.json". Widget-free: the widget side
// (path_choosers.h) shows what these functions decide.

enum class PathLoadResult {
    Failed,         // "path.json" could not be used; nothing was saved
    OpenVpnMissing, // saved, but the OpenVPN root holds no client
    Ready,          // saved, and the OpenVPN root is usable
};

// The start-up load: reads "path.json" (or forms the defaults), puts the machine policy's folders
// and language in place of what it read, repairs folders that do not hold their tool, and saves
// the result.
PathLoadResult loadPathSettings(SavedPathSettings& paths, const MachinePolicy& policy,
                                platform::Platform& platform, AppLog& log);

// Saves the three folders and the language flag to "path.json". Logs "write_path error" on failure;
// the values stay in force either way.
bool savePathSettings(const SavedPathSettings& paths, AppLog& log);

// Makes the captions Chinese (true) or English and saves that with the folders.
bool saveLanguage(SavedPathSettings& paths, AppLog& log, bool chinese);

// Drops the OpenVPN folder the login found without its client, so that the path panel's chooser
// sets it anew; saves nothing.
void forgetOpenVpnFolder(SavedPathSettings& paths);

// The five folder choosers of the connection panel and the path panel.
enum class FolderChooser { ManagerTool, ManagerToolAtLogin, OpenVpn, OpenVpnAtLogin, VncViewer };

struct FolderChooserTexts {
    MessagePair title;
    MessagePair badFolder;
    MessagePair toolMissing;
};
const FolderChooserTexts& folderChooserTexts(FolderChooser which);

struct FolderChoice {
    bool stored = false;  // the folder is now in force and saved
    QString lineEditText; // what the chooser's line edit shows: the folder or a message
};

// Takes the folder a dialog returned (empty when cancelled) for the given chooser.
FolderChoice applyFolderChoice(SavedPathSettings& paths, AppLog& log, FolderChooser which,
                               const QString& chosenFolder);

} // namespace settings
