#pragma once

// The one way the main window is put together, for the program, the tests and the benchmarks.

class AppLog;
struct AppContext;
struct SavedPathSettings;
struct WindowParts;

namespace layout {

class MainWindow;
class MainWindowUi;

// Puts the built window into the state start-up shows it in before any setting is loaded: the
// panels that open on demand hidden, the list's row numbers shown, the login form's completers
// off, and the decoration (pictures, column widths, the password field's eye) applied.
void prepareWindowForStartUp(WindowParts& window, const SavedPathSettings& paths, AppLog& log);

// Builds every control of the window into `window` through `ui`, points `ctx` at both and prepares
// the window for start-up. No handler is connected yet.
void assembleMainWindow(AppContext& ctx, MainWindowUi& ui, MainWindow& window);

} // namespace layout
