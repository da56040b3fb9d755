/*
 * Picks the proxy for an address from environment variables read through a callback; success with
 * an empty text means that no proxy applies, while failure is kept for addresses that yield no
 * host.
 */
#include "linux_proxy.h"

#include "proxy_bypass.h"

namespace platform::linux_backend {

Result<std::string> environmentProxyFor(const std::string& url,
                                        const std::function<std::string(const char*)>& variable) {
    const std::string host = hostOfUrl(url);
    if (host.empty())
        return Result<std::string>::failure("not an http or https address");
    std::string proxy;
    // A variable set to nothing counts as unset, so the search goes on to the next name.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        proxy = variable(name);
        if (!proxy.empty())
            break;
    }
    if (proxy.empty())
        return Result<std::string>::success({});
    std::string exempt = variable("no_proxy");
    if (exempt.empty())
        exempt = variable("NO_PROXY");
    if (bypassedByNoProxy(host, exempt))
        return Result<std::string>::success({});
    return Result<std::string>::success(proxy);
}

} // namespace platform::linux_backend
