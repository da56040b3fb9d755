#pragma once

// Whether a file or folder is one that only the system and administrators can change.

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// Platform::onlyAdministratorsMayChange.
Result<bool> onlyAdministratorsMayChange(const std::string& path);

// Whether this process runs under Wine, which keeps no access list or owner of its own for a file
// (see the .cpp).
bool underWine();

} // namespace platform::windows_backend
