#pragma once

// The device views' and the tool launches' lines in PLR.log. They name functions of an earlier
// version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace devices::log_lines {

inline constexpr const char* kStatusReplyUnreadable = "update_data--get_message Error";
inline constexpr const char* kListViewFailed = "openlist %1 ";
inline constexpr const char* kSortFailed = "sort_item except";
inline constexpr const char* kCardViewFailed = "openviewer ";
inline constexpr const char* kListLaunchFailed = "list_load error";
inline constexpr const char* kCardLaunchFailed = "view_load error";
inline constexpr const char* kToolUntrusted = "tool refused : %1";
inline constexpr const char* kParaFileNotWritten = "Open Para.dat error";

} // namespace devices::log_lines
