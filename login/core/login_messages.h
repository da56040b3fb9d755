#pragma once

#include "messages.h"

// The messages of the login and the sign-out. The texts are the program's own and must stay exactly
// as they are.
namespace login::messages {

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

} // namespace login::messages
