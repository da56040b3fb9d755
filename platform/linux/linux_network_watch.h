#pragma once

// Network changes as the kernel announces them on a netlink route socket: links, addresses and
// routes coming and going.

#include "platform.h"

#include <functional>
#include <memory>

namespace platform::linux_backend {

// Null when the socket or its thread cannot be had.
std::unique_ptr<SystemWatch> watchRouteChanges(std::function<void()> changed);

} // namespace platform::linux_backend
