#pragma once

// The programs the backend starts, inheriting no handle of ours: either held in a job that ends all
// they started, or left to run.

#include "platform.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::windows_backend {

// Platform::startOwned and startDetached.
std::unique_ptr<OwnedProcess> startOwnedProcess(const std::string& program, const std::string& parameters,
                                                const std::string& workingFolder, WindowMode mode);
bool startDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder);

} // namespace platform::windows_backend
