#pragma once

struct AppContext;

namespace layout {

// The start-up decoration: window icon, button icons, the device table's column widths and the
// password field's show/hide action (after which the password is hidden).
void decorateWindow(AppContext& ctx);

// Flips the password field between masked and readable; the first run adds the action to the field.
void togglePasswordVisibility(AppContext& ctx);

} // namespace layout
