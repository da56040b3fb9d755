/*
 * Runs the sign-out panel and the sign-out itself. signOut works in a fixed order: read the saved
 * account, delete the provisioned files and the proxy login file, forget the credentials record,
 * send the quit, then reset the window and the tunnel state. A failure before the quit returns
 * early, so the service is not told and the tunnel is not stopped.
 */
#include "signout.h"

#include "account_store.h"
#include "app_context.h"
#include "credentials_record.h"
#include "heartbeat.h"
#include "login.h"
#include "login_core.h"
#include "login_log_lines.h"
#include "login_messages.h"
#include "login_proxy.h"
#include "main_window_ui.h"
#include "message_sink.h"
#include "openvpn.h"
#include "provisioning.h"
#include "quit_command.h"
#include "saved_accounts_form.h"
#include "status_indicator.h"
#include "tunnel_watch.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>

#include <exception>
#include <stdexcept>

namespace login {

namespace {

namespace msg = login::messages;

void showOnUserTab(AppContext& ctx, const MessagePair& message) {
    ctx.window.ui->userMessageLabel->setText(pick(message, ctx.paths.chinese));
}

} // namespace

// Opening or closing the panel also clears the last message and hides the connection panel, so
// neither stays beside the question.
void toggleSignOutPanel(const layout::MainWindowUi& ui) {
    ui.userMessageLabel->clear();
    ui.connectionPanel->hide();
    // isHidden tells the panel's own hidden flag, whereas isVisible would also be false whenever
    // the tab or window around it is not shown.
    ui.signOutPanel->setVisible(ui.signOutPanel->isHidden());
}

void closeSignOutPanel(const layout::MainWindowUi& ui) {
    ui.signOutPanel->hide();
}

void signOut(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    showOnUserTab(ctx, msg::kSigningOut);

    // The quit speaks for the account of the last login that obtained credentials, not for the form.
    const settings::PasswordKeeping keeping = ctx.policy.rememberingPasswordsForbidden
                                                  ? settings::PasswordKeeping::Forbidden
                                                  : settings::PasswordKeeping::Kept;
    const login::SignOutAccountRead read =
        login::readSignOutAccount(ctx.platform, ctx.log, settings::accountsFilePath(), keeping);
    // Both failures return before a file is deleted.
    switch (read.outcome) {
    case login::SignOutAccountRead::Outcome::FileFailed:
        ctx.log.error(QString::fromUtf8(login::log_lines::kOpenParameterFileFailed));
        showOnUserTab(ctx, msg::kOpenParameterFileFailed);
        return;
    case login::SignOutAccountRead::Outcome::NoAccount:
        ctx.log.error(QString::fromLatin1(login::log_lines::kConfirmSignoutError));
        return;
    case login::SignOutAccountRead::Outcome::Ok:
        break;
    }
    // A copy, since the password may be replaced. If none was saved in this run for this region,
    // group and user, it becomes empty and the quit still goes out.
    login::SignOutAccount account = read.account;
    // The file holds no password then; the one this run's login was made with serves the quit.
    if (keeping == settings::PasswordKeeping::Forbidden && ctx.window.savedAccounts)
        account.password =
            ctx.window.savedAccounts->passwordSavedThisRun(account.region, account.group, account.user)
                .value_or(QString());

    // The proxy login file is tried only after the provisioned files are gone; if either deletion
    // fails, the credentials record is kept.
    if (!service::deleteFilesAsWritten(ctx.session.provisionedFiles.writtenInFetchOrder()) ||
        !login::proxy::removeTunnelLogin(ctx.session)) {
        showOnUserTab(ctx, msg::kRemoveFileError);
        return;
    }
    login::credentials_record::forget(ctx.installRoot);

    // The region comes from the saved file, so its range is checked before chooseRegion uses it.
    if (!service::isRegionIndex(account.region)) {
        ctx.log.error(QString::fromLatin1(login::log_lines::kDisconnectError));
        return;
    }
    // From here on the local sign-out runs whatever the service answers.
    try {
        service::FunctionMessageSink userLabel(
            [&ctx](const MessagePair& message) { showOnUserTab(ctx, message); });
        // The region is set on the session first, because the service call below is given none of
        // its own.
        ctx.session.chooseRegion(ctx.deployment, account.region);
        service::sendQuitCommand(ctx.session.service(ctx.deployment, ctx.installRoot, ctx.timings.network),
                                 LoginAccount{account.group, account.user, account.password}, userLabel);

        // Takes away the signing-out text and whatever the quit showed through the sink.
        ui.userMessageLabel->clear();
        ui.tabs->setCurrentWidget(ui.loginTab);
        fillFormFromSavedAccounts(ctx.window);
        if (tunnel::openVpnRunning(ctx.tunnel))
            tunnel::stopTunnel(ctx.tunnel, ctx.timings);
        // These resets run even when OpenVPN was not running, so the shared state and the display
        // agree that the tunnel is down.
        tunnel::countTunnelDown(ctx.tunnel.shared);
        tunnel::showTunnelState(ctx, false);
        tunnel::setPingAnswered(ctx.tunnel.shared, false);
    } catch (const std::exception&) {
        // Keeps the exception out of Qt's event loop, which must not see one from a click handler.
        ctx.log.error(QString::fromLatin1(login::log_lines::kDisconnectError));
    }
}

} // namespace login
