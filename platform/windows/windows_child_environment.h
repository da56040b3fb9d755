#pragma once

// The environment of the programs the (elevated) program starts: made, never inherited. The
// program's own comes from whoever started it (the per-user environment key needs no rights to
// change), and OpenVPN for Windows finds netsh.exe, route.exe and ipconfig.exe through SystemRoot.

#include <string>

#include <windows.h>

namespace platform::windows_backend {

// The system's own Windows folder and system folder ("C:\Windows", "C:\Windows\System32").
std::wstring systemWindowsDirectory();
std::wstring systemDirectory();

// An environment block (CREATE_UNICODE_ENVIRONMENT) of the system's own folders only: SystemRoot,
// windir, SystemDrive, ComSpec, PATH, TEMP and TMP.
std::wstring systemEnvironmentBlock();

// The block a program started as the signed-in user gets: that user's own environment as the
// system builds it for `userToken` (profile folders, the user's settings), none of the variables
// through which a library would load a file or code, and the system's own values above over it.
// Without a token, or when the system cannot build it, the system's block alone.
std::wstring userEnvironmentBlock(HANDLE userToken);

} // namespace platform::windows_backend
