#pragma once

// What the program reads from the registry.

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// Platform::machineClassesDefaultValue.
Result<std::string> machineClassesDefaultValue(const std::string& subKey);

} // namespace platform::windows_backend
