#pragma once

// The login session this process belongs to, as /proc tells it.

#include <string>

namespace platform::linux_backend {

// Our login session (the kernel's audit session), as the system's text; empty when it cannot be
// read. Processes of one login share it whatever they do with process groups, terminals or setsid,
// as the processes of one Windows session share theirs.
std::string ownLoginSession();

} // namespace platform::linux_backend
