#pragma once

#include "platform.h"

#include <functional>
#include <string>

namespace platform::linux_backend {

// The proxy the environment sets for `url`: https_proxy, HTTPS_PROXY, http_proxy, HTTP_PROXY, the
// first that is set, unless no_proxy (or NO_PROXY) exempts the host. `variable` reads one variable
// (getenv, or a test's table); an unset variable reads as empty.
Result<std::string> environmentProxyFor(const std::string& url,
                                        const std::function<std::string(const char*)>& variable);

} // namespace platform::linux_backend
