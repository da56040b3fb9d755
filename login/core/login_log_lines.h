#pragma once

// The login's and the sign-out's lines in PLR.log. The older ones name functions of an earlier version
// of the program, and stay exactly as they are: whoever reads the log keys on them.
namespace login::log_lines {

inline constexpr const char* kOpenParameterFileFailed = "打开 Parameter 文件失败!";
inline constexpr const char* kConfirmSignoutError = "confirm_signout error";
inline constexpr const char* kDisconnectError = "dis_connect_vpn error";
inline constexpr const char* kLoginError = "login ";
// Which proxy the login goes through (host:port and where the setting came from; never a login).
inline constexpr const char* kLoginThroughProxy = "login through the proxy %1 (%2)";
inline constexpr const char* kProxySettingUnusable = "login cannot use the system's proxy setting: %1";
inline constexpr const char* kProxyLoginNotSaved = "login cannot remember the proxy login: %1";
inline constexpr const char* kProxyLoginNotWritten = "login cannot write the proxy login for the tunnel: %1";

} // namespace login::log_lines
