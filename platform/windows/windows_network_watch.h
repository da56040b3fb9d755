#pragma once

// Network changes and wake from sleep as Windows announces them: NotifyIpInterfaceChange for
// interfaces and their addresses, WM_POWERBROADCAST to a hidden window for the resume.

#include "platform.h"

#include <functional>
#include <memory>

namespace platform::windows_backend {

// Null when neither announcement can be had.
std::unique_ptr<SystemWatch> watchNetworkChanges(std::function<void()> changed);

} // namespace platform::windows_backend
