#pragma once

// Text in the system's ANSI code page, turned into UTF-8.

#include "platform.h"

#include <string>

namespace platform::windows_backend {

// Platform::decodeLegacyCodePage.
Result<std::string> decodeLegacyCodePage(const std::string& bytes);

} // namespace platform::windows_backend
