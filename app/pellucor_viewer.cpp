/*
 * Runs the program from its folder check to its exit code. The working directory is moved to the
 * executable's folder first, because the folder check, the log and the deployment settings are
 * located from it. The folder check, the rights check and the single-instance claim follow, and
 * each can end the run before the main window exists. After that the window is built, wired and
 * filled from the saved settings, and the event loop runs until it is closed. The context points
 * to objects on runPellucorViewer's stack, so their order of declaration matters.
 */
#include "pellucor_viewer.h"

#include "app_context.h"
#include "app_log_lines.h"
#include "app_wiring.h"
#include "deployment_settings.h"
#include "display_scale.h"
#include "language.h"
#include "machine_policy_reader.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "messages.h"
#include "openvpn.h"
#include "path_choosers.h"
#include "platform.h"
#include "readable_style.h"
#include "saved_accounts_form.h"
#include "signout.h"
#include "status_indicator.h"
#include "trusted_location.h"
#include "tunnel_watch.h"
#include "window_assembly.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <cstring>
#include <exception>
#include <optional>

namespace app {

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Both languages at once: the language preference is not read before the program runs elevated.
constexpr MessagePair kElevationRefused{
    "Pellucor Viewer 需要管理员权限才能运行，但提升权限的请求被拒绝或未被允许。",
    "Pellucor Viewer needs administrator rights to run, but the request for them was declined or refused."};
constexpr MessagePair kStillNotElevated{
    "Pellucor Viewer 已为获得管理员权限而重新启动，但仍没有管理员权限，现在退出。",
    "Pellucor Viewer was restarted to get administrator rights but still runs without them, and closes now."};
constexpr MessagePair kUntrustedInstallRoot{
    "Pellucor Viewer 所在的文件夹（或其中的文件）可被管理员以外的用户修改，程序不会从这里以管理员权限运行。"
    "请把它安装到只有管理员可写的文件夹（例如 Program Files）。",
    "Pellucor Viewer's folder, or a file in it, can be changed by users other than administrators, so the "
    "program will not run from there with administrator rights. Install it in a folder only administrators "
    "can write, such as Program Files."};
const QString kNoticeTitle = QStringLiteral("Pellucor Viewer");

QString inBothLanguages(const MessagePair& message) {
    return pick(message, true) + QStringLiteral("\n\n") + pick(message, false);
}

// Starts at 1 because argv[0] is by convention the program's name; only an exact match of a whole
// argument counts.
bool isElevatedRelaunch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kElevatedArgument) == 0)
            return true;
    }
    return false;
}

// Without administrator rights the program asks for them once, by starting itself again; a copy
// that was so started and still has none says so instead of asking again, which could go on for
// ever. Either failure is logged beside the executable (where the rights allow) and shown.
// Returns the exit code.
int endWithoutRights(int argc, char** argv, platform::Platform& platform, const StartupNotice& notice) {
    AppLog log;
    if (isElevatedRelaunch(argc, argv)) {
        openProgramLog(log);
        log.error(QString::fromUtf8(app::log_lines::kStillNotElevated));
        notice(kNoticeTitle, inBothLanguages(kStillNotElevated));
        return 1;
    }
    const platform::Result<bool> relaunch = platform.relaunchElevated(kElevatedArgument);
    // The elevated copy carries on; this one ends as a success without opening the log.
    if (relaunch.ok)
        return 0;
    openProgramLog(log);
    log.error(
        QString::fromUtf8(app::log_lines::kElevationRefused).arg(QString::fromStdString(relaunch.error)));
    notice(kNoticeTitle, inBothLanguages(kElevationRefused));
    return 1;
}

// The program runs elevated and loads its libraries, plugins and settings from its own folder: it
// refuses to run, before it asks for the rights and again once it has them, from a folder that
// others than administrators may change. Returns the exit code when it refuses.
std::optional<int> refuseUntrustedInstallRoot(platform::Platform& platform, const StartupNotice& notice) {
    // Checks the working directory, which enterInstallRoot sets beforehand; an empty reason lets
    // the run go on.
    const QString reason = untrustedInstallRootReason(platform, QDir::currentPath());
    if (reason.isEmpty())
        return std::nullopt;
    AppLog log;
    openProgramLog(log);
    log.error(QString::fromUtf8(app::log_lines::kInstallRootUntrusted).arg(reason));
    notice(kNoticeTitle, inBothLanguages(kUntrustedInstallRoot));
    return 1;
}

// Brings the window of this copy to the front; called on a thread of the platform's.
void raiseFromAnyThread(layout::MainWindow& window) {
    // Queued, so the lambda runs on the window's own thread, since widgets may not be touched from
    // another; if the window is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        &window,
        [&window] {
            // showNormal brings back a minimised window, which raise alone would not.
            window.showNormal();
            window.raise();
            window.activateWindow();
        },
        Qt::QueuedConnection);
}

} // namespace

bool isAdministrator(platform::Platform& platform) {
    return platform.isAdmin();
}

void openProgramLog(AppLog& log) {
    // The path is made absolute here, so a later change of working directory does not move the
    // log.
    log.setFilePath(QDir::current().absoluteFilePath(QStringLiteral("PLR.log")));
}

bool enterInstallRoot(platform::Platform& platform) {
    const QString executable = QString::fromStdString(platform.executablePath());
    if (executable.isEmpty())
        return false;
    return QDir::setCurrent(QFileInfo(executable).absolutePath());
}

// Creates a QApplication just for the message box, so it may run only while no other exists; the
// runs that show a notice end right after it. argc and argv are declared first because
// QApplication keeps referring to them.
void showStartupNotice(const QString& title, const QString& text) {
    int argc = 1;
    char name[] = "PellucorViewer";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMessageBox::warning(nullptr, title, text);
}

bool loadStartupSettings(AppContext& ctx) {
    // A false result does not stop the rest: the login tab and the accounts are still set up, and
    // the result is returned at the end.
    const bool pathsLoaded = settings::loadPathSettingsIntoPanel(ctx);
    ctx.window.ui->tabs->setCurrentWidget(ctx.window.ui->loginTab);
    ctx.window.savedAccounts->applyPolicyToForm(ctx.window.ui->regionCombo,
                                                ctx.window.ui->rememberPasswordCheck);
    ctx.window.savedAccounts->loadIntoForm(ctx.window.ui->regionCombo, ctx.window.ui->groupCombo,
                                           ctx.window.ui->userCombo, ctx.window.ui->passwordEdit,
                                           ctx.window.ui->rememberPasswordCheck);
    return pathsLoaded;
}

void startUpMainWindow(AppContext& ctx) {
    // Set before the steps below, which locate openvpn.log and the deployment settings from it.
    ctx.installRoot = QDir::currentPath();
    tunnel::placeOpenVpnLog(ctx.tunnel, ctx.installRoot);
    ctx.deployment = service::loadDeployment(ctx.installRoot, ctx.log);
    ctx.policy = settings::loadMachinePolicy(ctx.platform, ctx.log);
    // The form must have the policy before loadStartupSettings applies it to the controls.
    ctx.window.savedAccounts->followPolicy(ctx.policy);

    // Builds the widgets that the loading steps below fill, so it comes before them.
    wireMainWindow(ctx, *ctx.window.ui, *ctx.window.main);
    ctx.window.main->setCloseHandler([&ctx] { shutDownOnClose(ctx); });

    loadStartupSettings(ctx);
    // Comes after loadStartupSettings, which loads the language flag it reads.
    applyStartupLanguage(ctx.window, ctx.paths.chinese, ctx.log);
}

void shutDownOnClose(AppContext& ctx) {
    // A standard exception is logged and goes no further, but the steps after the one that threw
    // are skipped.
    try {
        tunnel::stopWatchingForClose(ctx.tunnel);
        if (tunnel::openVpnRunning(ctx.tunnel))
            login::signOut(ctx);
        ctx.platform.cancelPing();
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromUtf8(app::log_lines::kCloseFailed).arg(errorText(e)));
    }
}

int runPellucorViewer(int argc, char** argv, platform::Platform& platform, const StartupNotice& notice) {
    enterInstallRoot(platform);
    if (const std::optional<int> refused = refuseUntrustedInstallRoot(platform, notice))
        return *refused;
    if (!isAdministrator(platform))
        return endWithoutRights(argc, argv, platform, notice);

    AppLog log;
    openProgramLog(log);
    try {
        // Declared before the window, so destroyed after it: the window's handlers hold references
        // to the context.
        AppContext ctx(platform, log);
        std::unique_ptr<platform::InstanceClaim> claim = platform.claimSingleInstance();
        // No claim means another copy is already running: this one logs that and ends with 0.
        if (!claim) {
            log.error(QString::fromStdString(platform::imageName("PellucorViewer")) +
                      QString::fromUtf8(app::log_lines::kAlreadyRunning));
            return 0;
        }

        layout::enableDisplayScaling();
        QApplication app(argc, argv);
        layout::useReadableStyle();
        layout::MainWindow window;
        window.setObjectName(QStringLiteral("MainWindow"));
        layout::MainWindowUi ui;
        settings::SavedAccountsForm savedAccounts(platform, log);
        // All three must be set before startUpMainWindow, which dereferences them.
        ctx.window.main = &window;
        ctx.window.ui = &ui;
        ctx.window.savedAccounts = &savedAccounts;

        // The claim's thread reaches the window: the claim goes first.
        const auto releaseClaim = qScopeGuard([&claim] { claim.reset(); });
        startUpMainWindow(ctx);
        // Registered only once start-up is done, so a second start cannot raise a half-built
        // window.
        claim->onAnotherStart([&window] { raiseFromAnyThread(window); });
        showInsideWorkArea(&window);
        tunnel::startHeartbeatAndPollOnWindow(ctx);

        const int exitCode = app.exec();
        // Waits for the background work while the window and the context still exist; returning
        // destroys them.
        tunnel::waitHeartbeatAndPoll(ctx.tunnel, ctx.platform);
        return exitCode;
    } catch (const std::exception& e) {
        log.error(QString::fromUtf8(app::log_lines::kStartFailed).arg(errorText(e)));
        return 0;
    }
}

} // namespace app
