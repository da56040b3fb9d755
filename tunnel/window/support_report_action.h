#pragma once

// The connection panel's "Save diagnostics" button and its keyboard shortcut (Ctrl+Shift+D): one
// press saves the diagnostics file for support and says where it went. Runs on the GUI thread.

#include <QString>

struct AppContext;
class QPushButton;

namespace tunnel {

// The shortcut, for the window and its tests.
inline constexpr const char* kSaveDiagnosticsShortcut = "Ctrl+Shift+D";

// Made once at start-up: the button in the connection panel, the shortcut on the window.
QPushButton* installSupportReportAction(AppContext& ctx);

// Saves the file now, in the install root beside PLR.log, named
// "PellucorViewer-diagnostics-<date>-<time>.txt". Its path, or empty (the reason logged).
QString saveDiagnosticsNow(AppContext& ctx);

} // namespace tunnel
