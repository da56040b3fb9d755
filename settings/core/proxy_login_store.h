#pragma once

// The proxy login the user asked the program to remember: "Parameter/proxy.json", one record of
// the proxy it is for, the user name and the password protected for the logged-on user as the saved
// accounts' passwords are. Only a record for the same proxy is ever given back.

#include "proxy.h"

#include <QString>
#include <optional>

class AppLog;
namespace platform {
class Platform;
}

namespace settings::proxy_login_store {

// "<install root>/Parameter/proxy.json".
QString filePath(const QString& installRoot);

// The remembered login for `server`; none when there is no file, it is for another proxy, or its
// password does not unprotect (another user's, or altered): the user is then asked again.
std::optional<ProxyCredentials> load(platform::Platform& platform, AppLog& log, const QString& installRoot,
                                     const ProxyServer& server);

// Replaces the file with `credentials` for `server`, the password protected. False, with nothing
// written, when the protection or the write fails.
bool save(platform::Platform& platform, const QString& installRoot, const ProxyServer& server,
          const ProxyCredentials& credentials, QString* error);

// Removes the file (the proxy refused what it holds). False when it stays.
bool forget(const QString& installRoot);

} // namespace settings::proxy_login_store
