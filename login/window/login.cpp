/*
 * Runs a login from the form's texts to a starting tunnel, in one function that passes through
 * checks, provisioning, saving and display. The session in the context carries the region, proxy
 * state and written files from step to step. A failed provisioning leaves early with its
 * explanation, while an exception goes to one handler that removes this login's files and returns
 * to the login tab. The path panel's handler enters the same login once the OpenVPN folder is
 * usable.
 */
#include "login.h"

#include "app_context.h"
#include "connection_panel.h"
#include "credentials_record.h"
#include "device_status.h"
#include "device_view_choice.h"
#include "login_core.h"
#include "login_diagnosis.h"
#include "login_log_lines.h"
#include "login_messages.h"
#include "login_proxy.h"
#include "main_window_ui.h"
#include "message_sink.h"
#include "path_settings.h"
#include "platform.h"
#include "provisioning.h"
#include "saved_accounts_form.h"
#include "service_connection.h"
#include "service_diagnosis.h"
#include "tool_folders.h"
#include "tunnel_watch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <exception>

namespace login {

namespace {

namespace msg = login::messages;

// Clears the busy state however the login ends.
void endLogin(AppContext& ctx) {
    // The flag is in the tunnel's shared state, so it has to be cleared on failure as well as on
    // success.
    tunnel::setLoginRunning(ctx.tunnel.shared, false);
    ctx.window.ui->loginProgressBar->hide();
}

} // namespace

bool requireFilled(QLabel* messageLabel, const QString& text, const QString& message) {
    if (!text.isEmpty())
        return true;
    // The label is touched only when the text is empty, so an earlier message stays when the field
    // is filled.
    messageLabel->setText(message);
    return false;
}

QString saveLoginAccount(const WindowParts& window) {
    const layout::MainWindowUi& ui = *window.ui;
    // The form goes in as it stands, before login() loads the saved accounts back into the same
    // fields. The time comes from the saved accounts' clock, not directly from the system.
    window.savedAccounts->saveFromForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                       ui.rememberPasswordCheck);
    return login::loginTimeText(window.savedAccounts->clock());
}

bool fillFormFromSavedAccounts(const WindowParts& window) {
    const layout::MainWindowUi& ui = *window.ui;
    return window.savedAccounts->loadIntoForm(ui.regionCombo, ui.groupCombo, ui.userCombo, ui.passwordEdit,
                                              ui.rememberPasswordCheck);
}

void login(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    // What this login wrote into the config folder, for its removal when the login does not complete.
    QList<WrittenFile> written;
    // `written` is declared outside this block because the handler at the end needs it to delete
    // the files.
    try {
        devices::showCardViewNext(ctx.devices);
        // Comes before the proxy choice, which builds its URL from the session's service address.
        ctx.session.chooseRegion(ctx.deployment, ui.regionCombo->currentIndex());
        const QString targetFolder = service::configFolderFor(ctx.paths.openVpnFolder);

        // Trimmed before the checks below, so a field holding only blanks counts as empty.
        const LoginAccount credentials = login::credentialsFromForm(
            ui.groupCombo->lineEdit()->text(), ui.userCombo->lineEdit()->text(), ui.passwordEdit->text());
        // The || stops at the first empty field, so one message is shown: with user and password
        // both empty, it is the user's.
        if (!requireFilled(ui.loginMessageLabel, credentials.group, QString::fromLatin1(msg::kGroupEmpty)) ||
            !requireFilled(ui.loginMessageLabel, credentials.user,
                           QString::fromLatin1(msg::kUserNameEmpty)) ||
            !requireFilled(ui.loginMessageLabel, credentials.password,
                           QString::fromLatin1(msg::kPasswordEmpty)))
            return;

        // Without the OpenVPN client nothing is fetched: the path panel lets the user point at it.
        if (!settings::ToolFolders::holdsOpenVpnClient(ctx.paths.openVpnFolder)) {
            // The login ends here; the panel's Done button starts a new one through
            // closePathPanelAndLogIn.
            ui.folderPanel->show();
            settings::forgetOpenVpnFolder(ctx.paths);
            return;
        }

        // From here on every way out has to pass through endLogin. The returns above come before
        // the flag is set and need no clearing.
        ui.loginProgressBar->show();
        tunnel::setLoginRunning(ctx.tunnel.shared, true);

        service::FunctionMessageSink loginLabel([&ctx](const MessagePair& message) {
            ctx.window.ui->loginMessageLabel->setText(pick(message, ctx.paths.chinese));
        });
        // An empty diagnosis clears what an earlier login left on the label.
        reportLoginDiagnosis(ctx, service::ServiceDiagnosis());
        // Done once per login. The second try below keeps this proxy and changes only its
        // credentials, which askAfterRefusal puts into the session.
        login::proxy::chooseForLogin(ctx);
        service::ServiceDiagnosis diagnosis;
        // Captures by reference and asks the session for the service on each call, so the second
        // try starts after the new proxy login is in place. Both tries use the same `written` and
        // `diagnosis`.
        const auto provision = [&] {
            return service::provisionCredentials(
                ctx.session.service(ctx.deployment, ctx.installRoot, ctx.timings.network), ctx.log,
                credentials, ctx.paths.openVpnFolder, targetFolder, loginLabel, ctx.session.provisionedFiles,
                &written, &diagnosis);
        };
        // A proxy that asks for a login gets one try with what the user gives.
        if (!provision() && !(login::proxy::askAfterRefusal(ctx) && provision())) {
            // Reached when the first try failed and no proxy login was given, or when the second
            // try failed too. The explanation is added below the text already in the label.
            login::proxy::explainFailure(*ctx.session.proxy, ctx.paths.chinese, ui.loginMessageLabel);
            reportLoginDiagnosis(ctx, diagnosis);
            login::proxy::dropRefusedLogin(*ctx.session.proxy);
            // The tunnel's proxy login of an earlier login goes with this failed one.
            if (!ctx.session.proxyLoginFile.path.isEmpty() && login::proxy::removeTunnelLogin(ctx.session))
                login::credentials_record::record(ctx.installRoot, ctx.session.credentialFiles());
            endLogin(ctx);
            return;
        }
        // Waits for the provisioning to succeed, so a proxy login that was not accepted is never
        // saved.
        login::proxy::rememberAcceptedLogin(*ctx.session.proxy, ctx.platform, ctx.log, ctx.installRoot);
        // Has to precede the list written below, which is to include this file, and the start of
        // the tunnel.
        login::proxy::writeTunnelLogin(ctx.session, ctx.paths.openVpnFolder, ctx.log);
        // A failed provisioning removed its own files; these stay until the sign-out, or the
        // uninstaller should the program not get to one.
        login::credentials_record::record(ctx.installRoot, ctx.session.credentialFiles());
        ui.loginMessageLabel->setText(pick(msg::kGetCertificateSuccess, ctx.paths.chinese));

        // Taken before the device query, which receives this time together with the credentials.
        const QString loginTime = saveLoginAccount(ctx.window);

        ui.loginMessageLabel->clear();
        ui.tabs->setCurrentWidget(ui.userTab);
        // Hidden while the devices are queried; of these widgets, this function itself shows only
        // the connection panel again.
        ui.connectionPanel->hide();
        ui.deviceList->hide();
        ui.searchButton->hide();
        ui.searchEdit->hide();
        ui.deviceCards->hide();
        ui.signOutPanel->hide();
        ui.userMessageLabel->clear();

        // The session takes over the account only when the query succeeds; otherwise its former
        // value stays.
        if (devices::queryDeviceStatus(ctx, credentials, loginTime))
            ctx.session.account = credentials;

        ui.connectionPanel->show();
        // The tunnel starts whether or not the device list came.
        tunnel::connectTunnelOnWindow(ctx);
        // Runs after the save above, so the login just made is among the accounts loaded.
        fillFormFromSavedAccounts(ctx.window);
        endLogin(ctx);
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromLatin1(login::log_lines::kLoginError) + QString::fromLocal8Bit(e.what()));
        // As a failed provisioning does: no key of a login that did not complete stays behind.
        service::deleteFilesAsWritten(written);
        // The tunnel's proxy login is kept in the session, not in `written`, and so needs its own
        // removal.
        login::proxy::removeTunnelLogin(ctx.session);
        endLogin(ctx);
        // The exception may have come after the switch to the user tab, where the message below
        // would not be seen.
        ui.tabs->setCurrentWidget(ui.loginTab);
        ui.loginMessageLabel->setText(pick(msg::kLoginError, ctx.paths.chinese));
    }
}

void closePathPanelAndLogIn(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    const QString pathError = pick(msg::kVpnRootPathError, ctx.paths.chinese);
    try {
        // The same test as in login(), made first so that the panel is not hidden only to be
        // opened again.
        if (!settings::ToolFolders::holdsOpenVpnClient(ctx.paths.openVpnFolder)) {
            ui.folderPanelOpenVpnEdit->setText(pathError);
            return;
        }
        ui.folderPanel->hide();
        login(ctx);
        // Refreshed after the login, so the fields show the paths as they stand once it has ended.
        ui.managerToolFolderEdit->setText(ctx.paths.managerToolFolder);
        ui.openVpnFolderEdit->setText(ctx.paths.openVpnFolder);
        ui.vncFolderEdit->setText(ctx.paths.vncViewerFolder);
    } catch (const std::exception&) {
        // login() handles its own standard exceptions, so this mainly covers a folder check that
        // throws.
        ui.folderPanelOpenVpnEdit->setText(pathError);
    }
}

void openRegistrationPortal(const DeploymentSettings& deployment, int regionIndex,
                            platform::Platform& platform) {
    // Every region's portal is in the deployment settings, South-East Asia's included.
    const QString address = login::portalAddress(deployment, regionIndex);
    // Without a selected region or a portal host the address is empty, and the click does nothing.
    if (!address.isEmpty())
        platform.openUrl(address.toStdString());
}

} // namespace login
