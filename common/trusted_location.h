#pragma once

// What the elevated program runs, loads or reads must be changeable by administrators only: its own
// folder and files, the OpenVPN installation, the tool folders. Otherwise any local user could put a
// program or a library there and have it run with administrator rights.

#include "messages.h"

#include <QString>

namespace platform {
class Platform;
}

// Why `path` (a file or folder, with the folders above it) is not trusted, naming who else may
// change it; empty text when only the system and administrators may.
QString untrustedReason(platform::Platform& platform, const QString& path);

// The same for the install root and everything in it down to the files of its sub-folders (the
// executable, its libraries, the plugins, the settings and deployment files): the first reason found.
QString untrustedInstallRootReason(platform::Platform& platform, const QString& installRoot);

// Shown where a tool or OpenVPN was not started because its folder is not trusted.
inline constexpr MessagePair kUntrustedToolFolder{
    "该程序所在的文件夹可被管理员以外的用户修改，因此未启动其中的程序。请把它装到只有管理员可写的文件夹。",
    "The program's folder can be changed by users other than administrators, so nothing in it was started. "
    "Install it in a folder only administrators can write."};
