#pragma once

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// The proxy the user's Internet settings, then the machine's WinHTTP setting, give for `url`
// (Platform::systemProxyFor).
Result<std::string> systemProxyFor(const std::string& url);

} // namespace platform::windows_backend
