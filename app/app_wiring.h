#pragma once

#include "path_choosers.h"

struct AppContext;
namespace layout {
class MainWindow;
class MainWindowUi;
} // namespace layout

namespace app {

// Connects every control of the window to its handler, subsystem by subsystem. The folder choosers
// ask through `dialog`: the system's unless a test answers them.
void connectAllHandlers(AppContext& ctx, const settings::FolderDialog& dialog = settings::systemFolderDialog);

// The window as the program wires it: built into `window` through `ui`, prepared for start-up and
// every control connected. For the program, the tests and the benchmarks alike.
void wireMainWindow(AppContext& ctx, layout::MainWindowUi& ui, layout::MainWindow& window,
                    const settings::FolderDialog& dialog = settings::systemFolderDialog);

} // namespace app
