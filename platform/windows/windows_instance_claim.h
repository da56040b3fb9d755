#pragma once

// The one copy per session: a mutex under a Local\ name, and an event that a copy giving way sets.

#include "platform.h"

#include <memory>

namespace platform::windows_backend {

// The claim of Platform::claimSingleInstance; null when another copy holds it, which has then been
// asked to come to the front.
std::unique_ptr<InstanceClaim> claimSingleInstance();

} // namespace platform::windows_backend
