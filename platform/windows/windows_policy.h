#pragma once

// The machine policy an administrator sets for the program in the registry.

#include "platform.h"

namespace platform::windows_backend {

// Platform::readMachinePolicy.
MachinePolicyRead readMachinePolicy();

} // namespace platform::windows_backend
