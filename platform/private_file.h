#pragma once

// Files only administrators may read: the OpenVPN credentials, which the elevated program writes
// into OpenVPN's configuration folder, whose own permissions usually let every local user read.

#include "platform.h"

#include <string>

namespace platform {

// The access list a private file gets on Windows (SDDL): protected from inheritance, full control for
// SYSTEM and the Administrators group, nobody else.
inline constexpr const wchar_t* kPrivateFileSddl = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";

// Writes `content` to `path` (UTF-8) whole, replacing the file atomically: a temporary file in the
// same folder that is private from its creation, then renamed over `path`. Private means: on Windows
// the access list above (the program runs elevated, so it stays able to replace and delete it), on
// Linux mode 0600 for the owner. Fails, leaving any earlier file in place, with the system's reason.
Result<bool> writePrivateFile(const std::string& path, const std::string& content);

} // namespace platform
