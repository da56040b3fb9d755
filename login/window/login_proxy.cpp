/*
 * Carries the proxy and its credentials through one login, with the session's ProxyState as the
 * shared memory. chooseForLogin sets it up before the provisioning, which leaves its result in
 * lastFailure; askAfterRefusal reads that and may supply new credentials for a second try. After
 * success the login is saved if the user wished and written to a file for the tunnel; after
 * failure it is explained and, if refused, dropped. The session also remembers the tunnel's file,
 * so that it can be removed later.
 */
#include "login_proxy.h"

#include "app_context.h"
#include "login_log_lines.h"
#include "login_messages.h"
#include "private_file.h"
#include "provisioning.h"
#include "proxy_choice.h"
#include "proxy_login_store.h"
#include "tunnel_proxy.h"

#include <QFile>
#include <QLabel>

namespace login::proxy {
namespace {

namespace msg = login::messages;

// A login OpenVPN's two-line file can carry.
bool fitsLoginFile(const ProxyCredentials& credentials) {
    // User and password take one line each, so a break inside the user name would push its rest
    // into the password's place. An empty password is allowed, an empty user is not.
    const auto hasLineBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    return !credentials.user.isEmpty() && !hasLineBreak(credentials.user) &&
           !hasLineBreak(credentials.password);
}

} // namespace

void chooseForLogin(AppContext& ctx) {
    ProxyState& proxy = *ctx.session.proxy;
    const service::proxy_choice::Choice choice = service::proxy_choice::choose(
        ctx.deployment.proxy, ctx.platform,
        service::proxy_choice::serviceUrl(ctx.session.serviceAddress, ctx.deployment.servicePort),
        ctx.timings.network);
    // An unusable setting is only logged; the login goes on with whatever server the choice holds.
    if (!choice.error.isEmpty())
        ctx.log.warning(QString::fromUtf8(login::log_lines::kProxySettingUnusable).arg(choice.error));
    // Reset so that askAfterRefusal and explainFailure do not act on the failure of an earlier
    // login.
    proxy.lastFailure = ProxyState::Failure::None;
    // Credentials belong to one server. The comparison has to come before the assignment below, or
    // a change of proxy would go unnoticed and the old login would go to the new server.
    if (!(choice.server == proxy.server))
        proxy.credentials.reset();
    proxy.server = choice.server;
    if (!proxy.server.isSet()) {
        proxy.credentials.reset();
        return;
    }
    ctx.log.warning(
        QString::fromUtf8(login::log_lines::kLoginThroughProxy).arg(proxy.server.hostAndPort(), choice.from));
    // Order of preference: the login already used in this session for the same server, then the
    // one that came with the choice, then the saved one.
    if (proxy.credentials)
        return;
    if (choice.credentials)
        proxy.credentials = choice.credentials;
    else
        proxy.credentials =
            settings::proxy_login_store::load(ctx.platform, ctx.log, ctx.installRoot, proxy.server);
}

bool askAfterRefusal(AppContext& ctx) {
    ProxyState& proxy = *ctx.session.proxy;
    // Refused means a login was turned down, required that one is missing. For the other failures,
    // such as an unreachable proxy, asking would not help, so they end here.
    const bool refused = proxy.lastFailure == ProxyState::Failure::CredentialsRefused;
    if (!refused && proxy.lastFailure != ProxyState::Failure::CredentialsRequired)
        return false;
    if (refused) {
        // A remembered login the proxy no longer takes is not offered again.
        const auto remembered =
            settings::proxy_login_store::load(ctx.platform, ctx.log, ctx.installRoot, proxy.server);
        // Compared before the reset below. A mistyped login differs from the saved one and leaves
        // it in place; only the saved login itself, once refused, is forgotten.
        if (remembered && proxy.credentials && *remembered == *proxy.credentials)
            settings::proxy_login_store::forget(ctx.installRoot);
        proxy.credentials.reset();
    }
    // The window may have no such callback set; then nobody is asked and there is no second try.
    if (!ctx.window.askProxyLogin)
        return false;
    const std::optional<ProxyLoginAnswer> answer = ctx.window.askProxyLogin(proxy.server, refused);
    // An answer that does not fit the tunnel's file is treated like a cancelled question.
    if (!answer || !fitsLoginFile(answer->credentials))
        return false;
    proxy.credentials = answer->credentials;
    // Only notes the wish; rememberAcceptedLogin saves the login once it has worked.
    proxy.rememberOnceAccepted = answer->remember;
    return true;
}

void rememberAcceptedLogin(ProxyState& proxy, platform::Platform& platform, AppLog& log,
                           const QString& installRoot) {
    if (!proxy.rememberOnceAccepted)
        return;
    // Cleared before saving, so a failed save is logged once and not repeated at the next login.
    proxy.rememberOnceAccepted = false;
    QString why;
    if (!proxy.credentials ||
        !settings::proxy_login_store::save(platform, installRoot, proxy.server, *proxy.credentials, &why))
        log.warning(QString::fromUtf8(login::log_lines::kProxyLoginNotSaved).arg(why));
}

void explainFailure(const ProxyState& proxy, bool chinese, QLabel* label) {
    // Every case either returns or sets the pointer, which is dereferenced below; a new Failure
    // value needs a case of its own.
    const MessagePair* message = nullptr;
    switch (proxy.lastFailure) {
    case ProxyState::Failure::None:
        return;
    case ProxyState::Failure::Unreachable:
        message = &msg::kProxyUnreachable;
        break;
    case ProxyState::Failure::CredentialsRequired:
        message = &msg::kProxyLoginRequired;
        break;
    case ProxyState::Failure::CredentialsRefused:
        message = &msg::kProxyLoginRefused;
        break;
    case ProxyState::Failure::ServiceRefusedByProxy:
        message = &msg::kProxyRefusedService;
        break;
    }
    const QString explanation = pick(*message, chinese).arg(proxy.server.hostAndPort());
    // With "login error" in the label, the explanation becomes its second line; an empty label
    // gets it without a leading line break.
    label->setText(label->text().isEmpty() ? explanation : label->text() + QLatin1Char('\n') + explanation);
}

void writeTunnelLogin(LoginSession& session, const QString& openVpnFolder, AppLog& log) {
    const ProxyState& proxy = *session.proxy;
    // Without a proxy or a usable login, a file from an earlier login must not stay for the
    // tunnel.
    if (!proxy.server.isSet() || !proxy.credentials || !fitsLoginFile(*proxy.credentials)) {
        removeTunnelLogin(session);
        return;
    }
    const QString path = tunnel::via_proxy::authFilePath(openVpnFolder);
    // After a change of the OpenVPN folder the old file has to go now, since the assignment at the
    // end replaces the session's only note of it. With the same path the file is simply written
    // anew.
    if (session.proxyLoginFile.path != path)
        removeTunnelLogin(session);
    const QByteArray content = tunnel::via_proxy::authFileContent(*proxy.credentials);
    const auto written = platform::writePrivateFile(path.toStdString(), content.toStdString());
    if (!written.ok) {
        log.warning(QString::fromUtf8(login::log_lines::kProxyLoginNotWritten)
                        .arg(QString::fromStdString(written.error)));
        // The session may still hold the entry of an earlier file at this path.
        removeTunnelLogin(session);
        return;
    }
    // Set only after a successful write; removeTunnelLogin depends on this entry.
    session.proxyLoginFile = writtenFile(path, content);
}

void dropRefusedLogin(ProxyState& proxy) {
    // Otherwise a later successful login would save credentials on a wish that belonged to this
    // one.
    proxy.rememberOnceAccepted = false;
    if (proxy.lastFailure == ProxyState::Failure::CredentialsRefused)
        proxy.credentials.reset();
}

bool removeTunnelLogin(LoginSession& session) {
    WrittenFile& file = session.proxyLoginFile;
    // Nothing to remove counts as success.
    if (file.path.isEmpty())
        return true;
    // The entry stays when the deletion fails, so a later call can try again.
    if (!service::deleteFilesAsWritten({file}))
        return false;
    file = WrittenFile();
    return true;
}

} // namespace login::proxy
