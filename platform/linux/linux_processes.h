#pragma once

// The programs the backend starts, each in a session and process group of its own: either held, so
// that ending it ends all it started, or left to run; reaped in both cases once they end.

#include "platform.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::linux_backend {

// A bare name is looked up in PATH; a relative path is made absolute against the working folder, so
// that it still names the same file for a helper that changes folder before running it. Empty when
// the program cannot be found.
std::string resolveProgram(const std::string& program);

// Starts argv[0] (an absolute path) in `folder` and holds it; null when it could not be run.
std::unique_ptr<OwnedProcess> startOwnedProcess(const std::vector<std::string>& argv,
                                                const std::string& folder);

// Starts a program detached in `folder`, not waited for. True once the program has been executed.
bool spawnDetached(const std::vector<std::string>& argv, const std::string& folder);

// The command of LinuxPlatform::elevatedCommand.
std::vector<std::string> elevatedCommand(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::string& workingFolder, bool runningAsRoot);

} // namespace platform::linux_backend
