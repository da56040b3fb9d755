#pragma once

// Whether a file or folder is one that only the system and administrators can change.

#include "platform.h"

#include <string>

#include <windows.h>

namespace platform::windows_backend {

// Platform::onlyAdministratorsMayChange.
Result<bool> onlyAdministratorsMayChange(const std::string& path);

// Whether this process runs under Wine, which keeps no access list or owner of its own for a file
// (see the .cpp).
bool underWine();

// Whether an account may change what the elevated program trusts: SYSTEM, Administrators,
// TrustedInstaller (and OWNER RIGHTS, the owner's own entry); under Wine also the prefix's user.
bool isTrustedAccount(PSID sid);

// A SID as text ("S-1-5-32-544"); "nobody" for none.
std::wstring sidText(PSID sid);

} // namespace platform::windows_backend
