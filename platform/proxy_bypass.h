#pragma once

// Whether a host is exempt from the system's proxy, by the two list forms the systems use. Plain
// C++17, shared by both backends and tested on either.

#include <string>

namespace platform {

// The Unix `no_proxy` form: entries separated by commas (blanks around them ignored); "*" exempts
// every host; an IPv4 address, or an IPv4 network "a.b.c.d/bits", exempts the addresses it covers;
// a name exempts itself and every host below it (a leading "." is ignored, as curl does). Letter case
// is ignored; an entry's ":port" is ignored.
bool bypassedByNoProxy(const std::string& host, const std::string& noProxy);

// The Windows Internet settings form (ProxyOverride, lpszProxyBypass): entries separated by ";" or
// blanks; "*" and "?" are wildcards; "<local>" exempts a host name without a dot. Letter case is
// ignored.
bool bypassedByWindowsList(const std::string& host, const std::string& bypassList);

// The host of an http or https address: "https://a.example:8092/x" -> "a.example"; empty when
// `url` is not one.
std::string hostOfUrl(const std::string& url);

} // namespace platform
