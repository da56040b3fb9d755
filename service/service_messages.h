#pragma once

#include "messages.h"

// The messages of the service exchanges, in both languages. The texts are the program's own and
// must stay exactly as they are (spelling included).
namespace service::messages {

inline constexpr MessagePair kSocketConnectError{"连接失败!", "Socket Connect Error!"};
inline constexpr MessagePair kGetCertNameError{"获取证书名称错误!", "Get Cert Name Error!"};
inline constexpr MessagePair kNoReceiveData{"未接受到服务器返回信息!", "No Receive Data From Sever!"};
// The receive error of the activation and status exchanges ("接受").
inline constexpr MessagePair kReceiveDataError{"接受数据错误!", "Receive Data Error!"};
inline constexpr MessagePair kUserInformationError{"用户信息错误!", "User Information Error!"};
inline constexpr MessagePair kModifyPathPermissions{"请修改路径权限", "Please Modify the Path Permissions"};
inline constexpr MessagePair kGetFileError{"打开文件失败!", "Get File Error!"};

// The quit command's own texts; its receive error is written with "接收".
inline constexpr MessagePair kSignOutSuccess{"退出成功!", "Sign Out Success!"};
inline constexpr MessagePair kSignOutFailed{"退出失败!", "Sign Out Failed!"};
inline constexpr MessagePair kSignOutReceiveError{"接收数据错误!", "Receive Data Error!"};

} // namespace service::messages
