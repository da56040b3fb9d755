#pragma once

// Text in the legacy charset of the user's locale, turned into UTF-8 with iconv.

#include "platform.h"

#include <string>

namespace platform::linux_backend {

// Platform::decodeLegacyCodePage reading `legacyCharset` (an iconv name; empty: the locale's).
Result<std::string> decodeLegacyCodePage(const std::string& bytes, const std::string& legacyCharset);

} // namespace platform::linux_backend
