// A login in the real window (offscreen) against the reference region service on loopback
// (127.6.9.1), from the click on the login button to the painted card view of the demo account's
// twelve devices: provisioning of the five files, the saved account, the status query, the cards
// and the tunnel start (a stand-in OpenVPN). The tunnel start's fixed waits (the pauses after the
// kill step and after the elevated start, the pause of each process enumeration) are set to zero:
// they are the program's specified waits, not its work, and are printed beside the figure.
// Prints rows "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".

#include "app_context.h"
#include "app_log.h"
#include "deal_with_user_info.h"
#include "deployment_settings.h"
#include "devices_wiring.h"
#include "login_wiring.h"
#include "my_widgets.h"
#include "openvpn.h"
#include "platform.h"
#include "settings_wiring.h"
#include "tunnel_wiring.h"
#include "vpngui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <time.h>

namespace {

const QString kServiceIp = QStringLiteral("127.6.9.1");
constexpr int kRuns = 15;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void row(const char* figure, double value, const char* unit, const QString& beside) {
    std::printf("BENCH\t%s\t%.1f\t%s\t%s\n", figure, value, unit, beside.toUtf8().constData());
}

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_login: %s\n", why.toUtf8().constData());
    std::exit(1);
}

bool copyExecutable(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner |
                                                                  QFile::ExeGroup | QFile::ExeOther);
}

} // namespace

int main(int argc, char** argv) {
    // The per-user key that protects saved passwords goes into the scratch folder, not the home.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data-home")).toUtf8());
    QApplication app(argc, argv);

    const QString data = QDir(scratch.path()).filePath(QStringLiteral("service"));
    const QString root = QDir(scratch.path()).filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/Parameter"));

    // The demo data: a real PKI, the demo account with its twelve devices and a real password hash.
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral(PELLUCOR_SOURCE_DIR "/scripts/make-demo-data"), {data, kServiceIp});
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
        fail(QStringLiteral("make-demo-data failed: ") + QString::fromLocal8Bit(make.readAll()));
    const QString made = QString::fromLocal8Bit(make.readAll());
    const QRegularExpressionMatch demo =
        QRegularExpression(QStringLiteral("demo account: group=(\\S+) user=(\\S+) password=(\\S+)"))
            .match(made);
    if (!demo.hasMatch())
        fail(QStringLiteral("no demo account in: ") + made);

    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(QStringLiteral(PELLUCOR_REGION_SERVICE),
                  {QStringLiteral("--listen"), kServiceIp, QStringLiteral("--data"), data,
                   QStringLiteral("--log"), QDir(data).filePath(QStringLiteral("requests.log"))});
    QByteArray serviceOutput;
    while (!serviceOutput.contains("listening on")) {
        if (!service.waitForReadyRead(20000))
            fail(QStringLiteral("the region service did not start"));
        serviceOutput += service.readAll();
    }

    // An install root as the program finds it, with a stand-in OpenVPN.
    if (!copyExecutable(QStringLiteral(PELLUCOR_SOURCE_DIR "/tests/support/standins/openvpn"),
                        root + QStringLiteral("/vpn/bin/") + systemImageName("openvpn")))
        fail(QStringLiteral("cannot install the stand-in OpenVPN"));
    QDir::setCurrent(root);

    const auto platform = platform::createSystemPlatform();
    AppLog log(QDir(root).filePath(QStringLiteral("PLR.log")));
    AppContext ctx(*platform, log);
    ctx.installRoot = root;
    ctx.log_file = QDir(root).filePath(QStringLiteral("openvpn.log"));
    QString error;
    if (!readDeploymentFile(QDir(data).filePath(QStringLiteral("deployment.json")), ctx.deployment, &error))
        fail(QStringLiteral("deployment file: ") + error);
    ctx.openvpn_path = root + QStringLiteral("/vpn");
    ctx.timings.afterElevatedStart = std::chrono::milliseconds(0);
    ctx.timings.afterKillStep = std::chrono::milliseconds(0);
    ctx.timings.processEnumeration = std::chrono::milliseconds(0);
    const Timings shipped;

    DealWithUserInfo userInfo(*platform, log);
    Ui_MainWindow ui;
    auto window = std::make_unique<MyWidgets>();
    ctx.ui = &ui;
    ctx.MainWindow = window.get();
    ctx.userInfo = &userInfo;
    ui.setupUi(window.get());
    ui.loginprogressBar->hide();
    ui.confirmframe->hide();
    ui.tableWidget->verticalHeader()->setVisible(true);
    connectLoginHandlers(ctx);
    connectDevicesHandlers(ctx);
    connectTunnelHandlers(ctx);
    connectSettingsHandlers(ctx);
    ui.connect_frame->hide();
    ui.select_dir_frame->hide();
    ui.SearchButton->hide();
    ui.SearchlineEdit->hide();
    window->show();
    QApplication::processEvents();

    std::vector<double> wall, cpu;
    for (int run = 0; run < kRuns; ++run) {
        // Back on the login tab with the form filled, as after a sign-out.
        ui.tabWidget->setCurrentWidget(ui.tab);
        ui.serverLocationComb->setCurrentIndex(0);
        ui.DomainCombox->lineEdit()->setText(demo.captured(1));
        ui.NameCombox->lineEdit()->setText(demo.captured(2));
        ui.passwordEdit->setText(demo.captured(3));
        ui.RememberPassW_CheckBox->setChecked(true);
        QApplication::processEvents();

        QElapsedTimer clock;
        const double cpu0 = threadCpuMs();
        clock.start();
        ui.loginButton->click();
        // The card view as the user first sees it: open it over the connection panel and paint it.
        ui.picturepushButton->click();
        ui.view_tableWidget->viewport()->repaint();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        const double used = threadCpuMs() - cpu0;

        if (ctx.timer)
            ctx.timer->stop(); // the verification's waits are not part of the login
        if (ui.tabWidget->currentWidget() != ui.tab_2 || ctx.item_list.size() != 12 ||
            ui.view_tableWidget->isHidden())
            fail(
                QStringLiteral("run %1 did not reach the card view: %2").arg(run).arg(ui.errorlabel->text()));
        if (run > 0) // the first run also loads the TLS library and the pictures
            wall.push_back(elapsed), cpu.push_back(used);
    }

    OpenVPN::DoDisconnect(ctx);
    service.terminate();
    service.waitForFinished(5000);

    // What the tunnel start waits as shipped: after the kill step, after the start, and after ending
    // the OpenVPN of the previous login.
    const double waits = double((shipped.afterKillStep + shipped.afterElevatedStart).count());
    const double waitsAfterLogin = waits + double(shipped.afterElevatedStart.count());
    row("login to painted cards, wall (median)", medianOf(wall), "ms",
        QStringLiteral(
            "target < 1000 ms; tunnel start waits excluded (as shipped %1 ms, %2 ms when OpenVPN runs)")
            .arg(waits, 0, 'f', 0)
            .arg(waitsAfterLogin, 0, 'f', 0));
    row("login to painted cards, wall (worst)", *std::max_element(wall.begin(), wall.end()), "ms",
        QStringLiteral("of %1 logins").arg(wall.size()));
    row("login to painted cards, GUI thread CPU (median)", medianOf(cpu), "ms",
        QStringLiteral("the rest is the service's time (TLS, PBKDF2) and the network"));
    return 0;
}
