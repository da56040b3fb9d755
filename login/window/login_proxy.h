#pragma once

// The login's part in reaching the service through a proxy: choosing it, asking the user for the
// proxy's login once when it answers 407, writing that login for the tunnel, and the message that
// says what the proxy did.

class QLabel;
class AppLog;
class QString;
struct AppContext;
struct LoginSession;
struct ProxyState;
namespace platform {
class Platform;
}

namespace login::proxy {

// Chooses the proxy of this login (the deployment's, none, or the system's) and says in PLR.log
// which one it is. A login already given for the same proxy in this run stays; otherwise the
// remembered one for it, or the one the system's setting carries, is taken.
void chooseForLogin(AppContext& ctx);

// After a provisioning that failed because the proxy asked for a login (or refused the one given):
// asks the user, once, and keeps the answer for the run. True when there is a login to try again
// with.
bool askAfterRefusal(AppContext& ctx);

// After the proxy took the login the user gave: when the user asked to remember it, keeps it
// protected in "Parameter/proxy.json". A login the proxy refused is never remembered.
void rememberAcceptedLogin(ProxyState& proxy, platform::Platform& platform, AppLog& log,
                           const QString& installRoot);

// Adds to `label`, on a line of its own, what the proxy did, when the last exchange failed at the
// proxy.
void explainFailure(const ProxyState& proxy, bool chinese, QLabel* label);

// After a failed login: forgets, for this run, a proxy login that the proxy refused, so that the
// next login asks again rather than trying it once more, and never remembers it.
void dropRefusedLogin(ProxyState& proxy);

// Writes the proxy login for the tunnel into a file only administrators may read, beside the
// provisioned files, when the login goes through a proxy with a login; removes a stale one
// otherwise. The file is in `ctx.session.proxyLoginFile` (no path when there is none).
void writeTunnelLogin(LoginSession& session, const QString& openVpnFolder, AppLog& log);

// Deletes the tunnel's proxy login file, if there is one. False when it stays.
bool removeTunnelLogin(LoginSession& session);

} // namespace login::proxy
