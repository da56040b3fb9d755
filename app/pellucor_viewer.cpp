#include "pellucor_viewer.h"

#include "app_context.h"
#include "app_wiring.h"
#include "deal_with_user_info.h"
#include "deployment_settings.h"
#include "init_ui.h"
#include "language.h"
#include "my_widgets.h"
#include "openvpn.h"
#include "path_choosers.h"
#include "ping_thread.h"
#include "platform.h"
#include "readable_style.h"
#include "signout.h"
#include "vpn_panel.h"
#include "vpngui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <exception>

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Asks the system to start this executable again with administrator rights. The argument only
// marks the relaunch; the program reads none.
void relaunchElevated(int argc, char** argv, platform::Platform& platform) {
    QCoreApplication probe(argc, argv); // only to learn our own executable's path
    const QString self = QCoreApplication::applicationFilePath();
    platform.startElevated(QDir::toNativeSeparators(self).toStdString(), "--elevated",
                           platform::WindowMode::ShownNormally);
}

} // namespace

bool is_admin(platform::Platform& platform) {
    return platform.isAdmin();
}

void initlogging(AppLog& log) {
    log.setFilePath(QDir::current().absoluteFilePath(QStringLiteral("PLR.log")));
}

bool anotherInstanceRuns(AppContext& ctx) {
    const std::string self = platform::imageName("PellucorViewer");
    return check_exsit(ctx, QString::fromStdString(self), true);
}

bool search(AppContext& ctx) {
    const bool pathsLoaded = get_ornith_path(ctx);
    if (pathsLoaded)
        ctx.log.debug(QStringLiteral("get_ornith_path success"));
    ctx.ui->tabWidget->setCurrentWidget(ctx.ui->tab);
    ctx.userInfo->GetUserInfo(ctx.ui->serverLocationComb, ctx.ui->DomainCombox, ctx.ui->NameCombox,
                              ctx.ui->passwordEdit, ctx.ui->RememberPassW_CheckBox);
    return pathsLoaded;
}

void buildMainWindow(AppContext& ctx) {
    Ui_MainWindow& ui = *ctx.ui;
    ui.setupUi(ctx.MainWindow);
    ui.loginprogressBar->hide();
    ui.confirmframe->hide();
    ui.tableWidget->verticalHeader()->setVisible(true);

    connectAllHandlers(ctx);
    ctx.MainWindow->setCloseHandler([&ctx] { closeMainWindow(ctx); });

    ui.DomainCombox->setCompleter(nullptr);
    ui.NameCombox->setCompleter(nullptr);

    ctx.installRoot = QDir::currentPath();
    ctx.log_file = QDir(ctx.installRoot).filePath(QStringLiteral("openvpn.log"));
    load_deployment(ctx);

    InitUI(ctx);

    ui.connect_frame->hide();
    ui.select_dir_frame->hide();
    ui.SearchButton->hide();
    ui.SearchlineEdit->hide();

    search(ctx);
    applyStartupLanguage(ctx);
}

void closeMainWindow(AppContext& ctx) {
    try {
        setalive(ctx, false);
        killping(ctx);
        ctx.g_bexited = true;
        if (check_exsit(ctx, QString::fromStdString(platform::imageName("openvpn"))))
            confirm_signout(ctx);
        const QString ping = QString::fromStdString(platform::imageName("ping"));
        if (check_exsit(ctx, ping))
            killexe(ctx, ping);
    } catch (const std::exception& e) {
        ctx.log.error(QStringLiteral("Main quit --closeEvent(): %1").arg(errorText(e)));
    }
}

int runPellucorViewer(int argc, char** argv, platform::Platform& platform) {
    if (!is_admin(platform)) {
        relaunchElevated(argc, argv, platform);
        return 0;
    }

    AppLog log;
    initlogging(log);
    try {
        AppContext ctx(platform, log);
        if (anotherInstanceRuns(ctx)) {
            log.error(QString::fromStdString(platform::imageName("PellucorViewer")) +
                      QStringLiteral(" has exist"));
            return 0;
        }

        QApplication app(argc, argv);
        useReadableStyle();
        MyWidgets window;
        window.setObjectName(QStringLiteral("MainWindow"));
        Ui_MainWindow ui;
        DealWithUserInfo userInfo(platform, log);
        ctx.MainWindow = &window;
        ctx.ui = &ui;
        ctx.userInfo = &userInfo;

        buildMainWindow(ctx);
        window.show();
        start_heartbeat(ctx);

        const int exitCode = app.exec();
        wait_heartbeat(ctx);
        return exitCode;
    } catch (const std::exception& e) {
        log.error(QStringLiteral("main out : %1").arg(errorText(e)));
        return 0;
    }
}
