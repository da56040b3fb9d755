#pragma once

#include "messages.h"

// The messages of the login and the sign-out. The texts are the program's own and must stay exactly
// as they are.
namespace login_messages {

// The empty-field messages are English whatever the interface language.
inline constexpr const char* kGroupEmpty = "Domain is Empty";
inline constexpr const char* kUserNameEmpty = "Use Name is Empty";
inline constexpr const char* kPasswordEmpty = "Password is Empty";

inline constexpr MessagePair kGetCertificateSuccess{"获取证书成功", "Get Certificate Success"};
inline constexpr MessagePair kLoginError{"登陆失败", "login error"};
// The path panel's Done button, in folderPanelOpenVpnEdit ("VPN路径错误" without a blank, unlike the
// folder choosers' message).
inline constexpr MessagePair kVpnRootPathError{"VPN路径错误", "the vpn root path is error"};

inline constexpr MessagePair kSigningOut{"退出中，请等待...", "Sign out, please wait..."};
inline constexpr MessagePair kOpenParameterFileFailed{"打开 Parameter 文件失败!",
                                                      "Open Parameter File Failed!"};
inline constexpr MessagePair kRemoveFileError{"删除文件错误!", "Remove File Error!"};

// What the proxy did, shown on a line of its own under the message of the exchange that failed; %1
// is the proxy's host:port.
inline constexpr MessagePair kProxyUnreachable{"无法连接代理服务器 %1", "Proxy %1 cannot be reached"};
inline constexpr MessagePair kProxyLoginRequired{"代理服务器 %1 要求登录", "Proxy %1 asks for a login"};
inline constexpr MessagePair kProxyLoginRefused{"代理服务器 %1 拒绝了登录", "Proxy %1 refused the login"};
inline constexpr MessagePair kProxyRefusedService{"代理服务器 %1 拒绝连接服务器",
                                                  "Proxy %1 refuses the server"};

// Log lines.
inline constexpr const char* kLogOpenParameterFileFailed = "打开 Parameter 文件失败!";
inline constexpr const char* kLogConfirmSignoutError = "confirm_signout error";
inline constexpr const char* kLogDisconnectError = "dis_connect_vpn error";
inline constexpr const char* kLogLoginError = "login ";
// Which proxy the login goes through (host:port and where the setting came from; never a login).
inline constexpr const char* kLogLoginThroughProxy = "login through the proxy %1 (%2)";
inline constexpr const char* kLogProxySettingUnusable = "login cannot use the system's proxy setting: %1";
inline constexpr const char* kLogProxyLoginNotSaved = "login cannot remember the proxy login: %1";
inline constexpr const char* kLogProxyLoginNotWritten =
    "login cannot write the proxy login for the tunnel: %1";

} // namespace login_messages
