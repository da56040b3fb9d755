#pragma once

// Secrets protected for the user: AES-256-GCM under a random key kept in a file that only the user
// may read.

#include "platform.h"

#include <string>

namespace platform::linux_backend {

// Where the key lives when no path is given: "secret.key" in the user's data folder
// ($XDG_DATA_HOME/PellucorViewer or ~/.local/share/PellucorViewer).
std::string defaultKeyFilePath();

// Platform::protectSecret and unprotectSecret with the key in `keyFilePath` (the default one when
// empty); protecting makes the key when there is none yet.
Result<std::string> protectSecret(const std::string& plain, const std::string& keyFilePath);
Result<std::string> unprotectSecret(const std::string& protectedText, const std::string& keyFilePath);

} // namespace platform::linux_backend
