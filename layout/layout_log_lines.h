#pragma once

// The window decoration's lines in PLR.log. They name functions of an earlier
// version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace layout::log_lines {

inline constexpr const char* kDecorationFailed = "InitUI %1";
inline constexpr const char* kPasswordVisibilityFailed = "ShowHidePW:%1";

// What goes into those lines after the colon.
inline constexpr const char* kWindowNotBuilt = "the window is not built";
inline constexpr const char* kDeviceTableMissing = "the device table is missing";
inline constexpr const char* kPasswordFieldMissing = "the password field is missing";

} // namespace layout::log_lines
