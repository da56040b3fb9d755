#pragma once

// Whether a path is one that only root (or this program's own user) can change.

#include "platform.h"

#include <string>

namespace platform::linux_backend {

// Platform::onlyAdministratorsMayChange.
Result<bool> onlyAdministratorsMayChange(const std::string& path);

} // namespace platform::linux_backend
