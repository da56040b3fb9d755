#pragma once

// The machine policy an administrator sets for the program in a file only root can change.

#include "platform.h"

#include <string>

namespace platform::linux_backend {

inline constexpr const char* kPolicyFile = "/etc/pellucor-viewer/policy.json";

// Platform::readMachinePolicy from the JSON object in `path`: each member a text or a whole number
// from 0 to 4294967295. The file is read only when it is a regular file owned by root that neither
// its group nor others may write, in folders that only root may change (owned by root, and not
// writable by group or others unless sticky); otherwise it is refused whole.
MachinePolicyRead readMachinePolicy(const std::string& path = kPolicyFile);

} // namespace platform::linux_backend
