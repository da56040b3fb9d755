#pragma once

// The login form's, the saved accounts' and the saved folders' lines in PLR.log. They name functions of an
// earlier version of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace settings::log_lines {

inline constexpr const char* kFormFillFailed = "UpdateUserInfoToUI error :%1";
inline constexpr const char* kRegionChangeFailed = "SeverComboxItemChanged  :%1";
inline constexpr const char* kGroupChangeFailed = "DomainComboxItemChanged :%1";
inline constexpr const char* kUserChangeFailed = "NameComboxItemChannged :%1";
inline constexpr const char* kAccountsNotSaved = "write_log error";
inline constexpr const char* kFormReadFailed = "GetUserInfoFromUI error:%1";
inline constexpr const char* kManagerToolRegistryFailed = "GetManagerPathFormWinReg: %1 ";
inline constexpr const char* kFoldersNotSaved = "write_path error";
inline constexpr const char* kPathFileUnreadable = "get path.json error";
inline constexpr const char* kAccountsUnreadable = "open userinfo.json error\xEF\xBC\x9A %1";

// What goes into the form's lines after the colon.
inline constexpr const char* kNoSavedAccountInFile = "no saved account in the file";
inline constexpr const char* kNoSavedAccountRead = "no saved account was read";
inline constexpr const char* kNoSuchRegion = "no region %1";
inline constexpr const char* kFormWidgetMissing = "a widget of the login form is missing";

// Lines of this version's own, about the saved passwords.
inline constexpr const char* kSavedPasswordNotText =
    "UseInfo.json: the password of saved account %1 is not a text";
inline constexpr const char* kSavedPasswordNotUnprotected =
    "UseInfo.json: the password of saved account %1 cannot be unprotected: %2";
inline constexpr const char* kProxyLoginUnreadable = "proxy.json cannot be read: %1";
inline constexpr const char* kProxyLoginNotALogin = "not a proxy login";
inline constexpr const char* kProxyLoginInClear =
    "proxy.json holds a password that is not protected; it is not used";
inline constexpr const char* kProxyLoginNotUnprotected = "proxy.json: the password cannot be unprotected: %1";

// Lines of this version's own, about the machine policy.
inline constexpr const char* kPolicyUnreadable = "machine policy: %1";
inline constexpr const char* kPolicyValueIgnored = "machine policy: %1 ignored: %2";
inline constexpr const char* kPolicyFolderWithoutTool = "machine policy: %1 %2 does not hold its tool";
// Why a value is ignored.
inline constexpr const char* kPolicyNotWholeNumber = "not a whole number";
inline constexpr const char* kPolicyNotText = "not a text";
inline constexpr const char* kPolicyNotFullFolderPath = "not a full folder path";
inline constexpr const char* kPolicyNotOfThisProgram = "not a policy of this program";

} // namespace settings::log_lines
