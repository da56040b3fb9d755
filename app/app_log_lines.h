#pragma once

// The start-up's, the close's and the language switch's lines in PLR.log. They name functions of an earlier
// version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace app::log_lines {

inline constexpr const char* kRetranslateChineseFailed = "retranslateUi error";
inline constexpr const char* kRetranslateEnglishFailed = "retranslateUi_english error";
inline constexpr const char* kCloseFailed = "Main quit --closeEvent(): %1";
inline constexpr const char* kStartFailed = "main out : %1";
inline constexpr const char* kElevationRefused = "is_admin elevation refused : %1";
inline constexpr const char* kStillNotElevated = "is_admin relaunched without administrator rights";
inline constexpr const char* kInstallRootUntrusted = "install folder refused : %1";
inline constexpr const char* kStartupLanguageFailed = "set UI language : %1";
// After the executable's file name.
inline constexpr const char* kAlreadyRunning = " has exist";

} // namespace app::log_lines
