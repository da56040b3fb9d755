// How long the GUI thread stays away from its event loop during the steps that wait: a login against
// the reference region service (127.6.9.2) answering every request 2 seconds late, a Connect to the
// stand-in OpenVPN through to the verified log, a Disconnect, a status refresh and a sign-out, each
// in the real window (offscreen) with the shipped pauses. A 1-ms timer on the GUI thread is the
// probe: the longest gap between two of its timeouts, less its interval, is the longest stretch in
// which the window could neither paint nor answer the system. Printed beside the step's total time.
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
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString kServiceIp = QStringLiteral("127.6.9.2");
constexpr int kReplyDelayMs = 2000;
constexpr int kProbeIntervalMs = 1;

void row(const QString& figure, double value, const char* unit, const QString& beside) {
    std::printf("BENCH\t%s\t%.1f\t%s\t%s\n", figure.toUtf8().constData(), value, unit,
                beside.toUtf8().constData());
}

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_step_latency: %s\n", why.toUtf8().constData());
    std::exit(1);
}

bool copyExecutable(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner |
                                                                  QFile::ExeGroup | QFile::ExeOther);
}

// Every reply of every account comes kReplyDelayMs late.
void delayEveryReply(const QString& accountsFile) {
    QFile file(accountsFile);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + accountsFile);
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
    for (auto&& entry : accounts) {
        QJsonObject account = entry.toObject();
        account.insert(QStringLiteral("faults"),
                       QJsonObject{{QStringLiteral("delay"),
                                    QJsonObject{{QStringLiteral("ms"), kReplyDelayMs},
                                                {QStringLiteral("on"), QJsonArray{QStringLiteral("*")}}}}});
        entry = account;
    }
    root.insert(QStringLiteral("accounts"), accounts);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(root).toJson()) <= 0)
        fail(QStringLiteral("cannot write ") + accountsFile);
}

// The longest time between two timeouts of a 1-ms timer on the GUI thread, while it runs.
class LatencyProbe final {
public:
    LatencyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(kProbeIntervalMs);
    }
    // The worst gap so far, less the timer's own interval, in ms.
    double stop() {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = std::max(m_worst, now - m_last);
        m_timer.stop();
        return std::max(0.0, double(m_worst) / 1e6 - kProbeIntervalMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Runs the event loop until `done()` holds; false after `limitMs`.
bool runLoopUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

struct StepFigures {
    double worstGapMs = 0;
    double totalMs = 0;
};

// `act` starts the step (as a click does, from the event loop); the step has ended when `ended()`
// holds once `act` has returned.
StepFigures measure(const std::function<void()>& act, const std::function<bool()>& ended) {
    LatencyProbe probe;
    QElapsedTimer clock;
    bool acted = false;
    QTimer::singleShot(0, [&] {
        probe.start();
        clock.start();
        act();
        acted = true;
    });
    if (!runLoopUntil([&] { return acted && ended(); }, 120000))
        fail(QStringLiteral("a step did not end within 120 s"));
    StepFigures figures;
    figures.totalMs = double(clock.nsecsElapsed()) / 1e6;
    figures.worstGapMs = probe.stop();
    return figures;
}

void report(const char* step, const StepFigures& figures, const QString& waits) {
    row(QStringLiteral("event loop held off, %1 (worst)").arg(QLatin1String(step)), figures.worstGapMs, "ms",
        QStringLiteral("target < 50 ms; the step took %1 ms (%2)")
            .arg(figures.totalMs, 0, 'f', 0)
            .arg(waits));
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data-home")).toUtf8());
    QApplication app(argc, argv);

    const QString data = QDir(scratch.path()).filePath(QStringLiteral("service"));
    const QString root = QDir(scratch.path()).filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/Parameter"));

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
    delayEveryReply(QDir(data).filePath(QStringLiteral("accounts.json")));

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
    const Timings& t = ctx.timings; // as shipped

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

    ui.DomainCombox->lineEdit()->setText(demo.captured(1));
    ui.NameCombox->lineEdit()->setText(demo.captured(2));
    ui.passwordEdit->setText(demo.captured(3));
    ui.RememberPassW_CheckBox->setChecked(true);
    const auto returned = [] {
        return true;
    };
    const auto tickStopped = [&ctx] {
        return ctx.timer && !ctx.timer->isActive();
    };
    const auto ms = [](std::chrono::milliseconds d) {
        return qint64(d.count());
    };

    const StepFigures login = measure([&] { ui.loginButton->click(); }, returned);
    if (ctx.item_list.size() != 12)
        fail(QStringLiteral("the login did not list the devices: ") + ui.errorlabel->text());
    report("login", login,
           QStringLiteral("7 replies x %1 ms, tunnel start waits %2 ms")
               .arg(kReplyDelayMs)
               .arg(ms(t.afterKillStep + t.afterElevatedStart)));
    if (!runLoopUntil(tickStopped, 60000))
        fail(QStringLiteral("the login's tunnel verification did not end"));

    const StepFigures connect = measure([&] { ui.connect_pushButton->click(); }, tickStopped);
    if (!ctx.openVPNconnect_flag)
        fail(QStringLiteral("the Connect did not verify the tunnel"));
    report("Connect to verified log", connect,
           QStringLiteral("kill step %1 ms, start %2 ms, ticks, verification %3 ms")
               .arg(ms(t.afterElevatedStart + t.afterKillStep))
               .arg(ms(t.afterElevatedStart))
               .arg(ms(t.verificationWait)));

    const StepFigures disconnect = measure([&] { ui.disconnect_pushButton->click(); }, returned);
    if (ctx.openVPNconnect_flag)
        fail(QStringLiteral("the Disconnect left the tunnel up"));
    report("Disconnect", disconnect,
           QStringLiteral("kill step %1 ms, checks of %2 ms")
               .arg(ms(t.afterElevatedStart))
               .arg(ms(t.processEnumeration)));

    const StepFigures refresh = measure([&] { ui.refresh_pushButton->click(); }, returned);
    report("status refresh", refresh, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));

    const StepFigures signout = measure([&] { ui.confirmpushButton->click(); }, returned);
    if (ui.tabWidget->currentWidget() != ui.tab)
        fail(QStringLiteral("the sign-out did not return to the login tab"));
    report("sign-out", signout, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));

    OpenVPN::DoDisconnect(ctx);
    service.terminate();
    service.waitForFinished(5000);
    return 0;
}
