#pragma once

// The login form's, the saved accounts' and the saved folders' lines in PLR.log. They name functions of an
// earlier version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace settings_log_lines {

inline constexpr const char* kFormFillFailed = "UpdateUserInfoToUI error :%1";
inline constexpr const char* kRegionChangeFailed = "SeverComboxItemChanged  :%1";
inline constexpr const char* kGroupChangeFailed = "DomainComboxItemChanged :%1";
inline constexpr const char* kUserChangeFailed = "NameComboxItemChannged :%1";
inline constexpr const char* kAccountsNotSaved = "write_log error";
inline constexpr const char* kFormReadFailed = "GetUserInfoFromUI error:%1";
inline constexpr const char* kManagerToolRegistryFailed = "GetManagerPathFormWinReg: %1 ";
inline constexpr const char* kFoldersNotSaved = "write_path error";

// Lines of this version's own, about the machine policy.
inline constexpr const char* kPolicyUnreadable = "machine policy: %1";
inline constexpr const char* kPolicyValueIgnored = "machine policy: %1 ignored: %2";
inline constexpr const char* kPolicyFolderWithoutTool = "machine policy: %1 %2 does not hold its tool";

} // namespace settings_log_lines
