#pragma once

class AppLog;
struct SavedPathSettings;
struct WindowParts;

namespace layout {

// The start-up decoration: window icon, button icons, the device table's column widths and the
// password field's show/hide action (after which the password is hidden).
void decorateWindow(WindowParts& window, const SavedPathSettings& paths, AppLog& log);

// Flips the password field between masked and readable; the first run adds the action to the field.
void togglePasswordVisibility(WindowParts& window, const SavedPathSettings& paths, AppLog& log);

} // namespace layout
