#pragma once

// Secrets protected for the user with DPAPI, bound to the account logged on to the session.

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// Platform::protectSecret and unprotectSecret.
Result<std::string> protectSecret(const std::string& plain);
Result<std::string> unprotectSecret(const std::string& protectedText);

} // namespace platform::windows_backend
