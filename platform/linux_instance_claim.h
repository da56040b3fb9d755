#pragma once

// The one copy per login session: a listening socket under a name of the session's own.

#include "platform.h"

#include <memory>

namespace platform::linux_backend {

// The claim of Platform::claimSingleInstance; null when another copy holds the name, which has then
// been told to come to the front.
std::unique_ptr<InstanceClaim> claimSingleInstance();

} // namespace platform::linux_backend
