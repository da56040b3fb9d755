#pragma once

// The one copy per login session: a listening socket under a name of the session's own, in the
// abstract namespace (one per network namespace, as Windows' Local\ names are one per session). A
// name held by another user does not count: the claim is then a socket file in a folder only this
// user or root can write to.

#include "platform.h"

#include <memory>
#include <string>

namespace platform::linux_backend {

// The claim of Platform::claimSingleInstance; null when another copy holds the name, which has then
// been told to come to the front.
std::unique_ptr<InstanceClaim> claimSingleInstance();

// The name the claim takes in the abstract namespace.
std::string instanceSocketName();

} // namespace platform::linux_backend
