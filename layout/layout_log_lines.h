#pragma once

// The window decoration's lines in PLR.log. They name functions of an earlier
// version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace layout::log_lines {

inline constexpr const char* kDecorationFailed = "InitUI %1";
inline constexpr const char* kPasswordVisibilityFailed = "ShowHidePW:%1";

} // namespace layout::log_lines
