#pragma once

// The Windows account logged on to the program's session: the person at the keyboard. Elevated with
// another account's credentials (a standard user given an administrator's password), the process
// runs as that administrator, but the session still belongs to the user who logged on.

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// The security identifier of the session's logged-on account, as text ("S-1-5-21-…"). Windows only.
Result<std::string> sessionAccountSid();

// A saved password is protected with this text followed by that identifier as DPAPI's entropy.
inline constexpr const char* kAccountEntropyPrefix = "Pellucor Viewer saved password of ";

} // namespace platform::windows_backend
