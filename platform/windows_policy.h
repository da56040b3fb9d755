#pragma once

// The machine policy an administrator sets for the program in the registry.

#include "platform.h"

namespace platform::windows_backend {

// The policy key, under HKEY_LOCAL_MACHINE, in the 64-bit view.
inline constexpr const wchar_t* kPolicyKey = L"SOFTWARE\\Policies\\Pellucor\\PellucorViewer";

// Platform::readMachinePolicy.
MachinePolicyRead readMachinePolicy();

} // namespace platform::windows_backend
