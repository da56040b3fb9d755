// The status query in the real window against the reference region service (127.5.1.x): the demo
// account's reply fills the device records and the current view, and a refresh fails as it should when the
// service refuses, breaks off or cannot be reached.

#include "app_context.h"
#include "app_log.h"
#include "device_status.h"
#include "device_views.h"
#include "devices_wiring.h"
#include "fake_platform.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "service_harness.h"
#include "view_cells.h"
#include "window_assembly.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace devices;

using namespace service_test;

namespace {

// Three separate loopback addresses: the demo service and the fault service run side by side for
// the whole test, and the third makes a connection fail at once or time out.
const QString kDemoIp = QStringLiteral("127.5.1.1");
const QString kFaultIp = QStringLiteral("127.5.1.2");
const QString kNobody = QStringLiteral("127.5.1.9"); // nothing listens here
const QString kGroup = QStringLiteral("Acme");
const QString kPassword = QStringLiteral("Pa55-word!");

// Runs the demo data script and reads the demo account it prints.
bool makeDemo(const QString& folder, const QString& ip, LoginAccount* demo, QString* error) {
    // The script gets the data folder and the service address as its two arguments and has two
    // minutes to finish. A timeout, a script that cannot start and a non-zero exit code all end
    // here, with the script's error output handed back through error.
    QProcess script;
    script.start(QStringLiteral(PELLUCOR_SOURCE_DIR "/scripts/make-demo-data"), {folder, ip});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        *error = QString::fromLocal8Bit(script.readAllStandardError());
        return false;
    }
    // With the multiline option ^ and $ match at line ends, so the account may stand on any line
    // of the output. \S+ means that none of the three values may hold a blank: "demo account:
    // group=G1 user=u1 password=p1" is captured as G1, u1 and p1.
    const QRegularExpression line(QStringLiteral("^demo account: group=(\\S+) user=(\\S+) password=(\\S+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(script.readAllStandardOutput()));
    if (!match.hasMatch()) {
        *error = QStringLiteral("no demo account printed");
        return false;
    }
    *demo = {match.captured(1), match.captured(2), match.captured(3)};
    return true;
}

// The window in a fresh install root, every region at one address with its trust settings.
class Window {
public:
    // log and ctx are initialised in the order of their declaration, since ctx is built from
    // platform and log. The settings below are in place before a test can make a query.
    Window(const QString& root, const QString& serviceIp, const QString& caFile)
        : log(root + QStringLiteral("/PLR.log")), ctx(platform, log) {
        assembleMainWindow(ctx, ui, window);
        ctx.installRoot = root;
        ctx.timings.network = std::chrono::milliseconds(3000);
        // Each region gets the same endpoint, so a query reaches this service whichever region the
        // combo box has selected. A test that needs regions to differ changes a single entry
        // afterwards.
        for (RegionEndpoint& region : ctx.deployment.regions)
            region = RegionEndpoint{serviceIp, QStringLiteral("portal.pellucor.test"), caFile, kServerName};
        connectDevicesHandlers(ctx);
        window.show();
        // The device views sit on this tab. isVisible() is true only while the ancestors are
        // visible too, so the visibility checks need it to be the current one.
        ui.tabs->setCurrentIndex(1);
    }

    // The log's lines without their time.
    QStringList logLines() const {
        // A log file that cannot be opened gives an empty list, so "nothing was logged" and "no
        // log was created" look the same to the tests.
        QFile file(log.filePath());
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QString& line : QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"))) {
            // The text after the last CR LF splits off as an empty piece, which is dropped here.
            // section(" - ", 1) cuts up to the first " - " and keeps later ones: "TIME - ERROR -
            // current_time error" becomes "ERROR - current_time error".
            if (!line.isEmpty())
                lines << line.section(QStringLiteral(" - "), 1);
        }
        return lines;
    }

    FakePlatform platform;
    AppLog log;
    AppContext ctx;
    layout::MainWindowUi ui;
    // Declared last and so destroyed first, while the context and the log that the connected
    // handlers work with still exist.
    layout::MainWindow window;
};

// Reads column 0, the address column of the list, from top to bottom. The result has one entry for
// each table row, so its length also checks the number of rows.
QStringList ipColumn(QTableView* table) {
    QStringList ips;
    for (int row = 0; row < rowCount(table); ++row)
        ips << cellText(table, row, 0);
    return ips;
}

} // namespace

// Two services are started once in initTestCase() and shared by the tests, while the install root
// and the window are new for each test. A test opens its window on one of the services, sets an
// account in the session or passes it to the query, and then reads the records, the widgets and
// the log. The accounts of the fault service each carry one way for a reply to go wrong.
class TestDeviceRefresh final : public QObject {
    Q_OBJECT

private:
    // The data folders are declared before the services that run on them, and the install root
    // before the window. Destruction goes the other way round, so no folder is removed while its
    // user still exists.
    QTemporaryDir m_demoData;
    QTemporaryDir m_faultData;
    LoginAccount m_demo;
    RegionService m_demoService;
    RegionService m_faultService;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Window> m_w;

    // Each data folder holds its own CA file, so a window has to be given the one that belongs to
    // the service it talks to.
    QString caOf(const QTemporaryDir& data) const {
        return QDir(data.path()).filePath(QStringLiteral("tls/ca.crt"));
    }

    // Uses the folder made by init(). The service address and the data folder are separate
    // arguments, so that a test can combine an address where nothing listens with valid trust
    // settings.
    void openWindow(const QString& ip, const QTemporaryDir& data) {
        m_w = std::make_unique<Window>(m_root->path(), ip, caOf(data));
    }

private slots:
    // A failed check here ends the function, and Qt Test then skips the test functions, so they
    // may rely on both services running and on m_demo being filled.
    void initTestCase() {
        QString error;
        QVERIFY2(makeDemo(m_demoData.path(), kDemoIp, &m_demo, &error), qPrintable(error));
        QVERIFY2(m_demoService.start(kDemoIp, m_demoData.path(), QStringLiteral("server"), &error),
                 qPrintable(error));

        QVERIFY2(makeDemoData(m_faultData.path(), kFaultIp, &error), qPrintable(error));
        // Without a device list an account gets an online P1 and an offline P2. The ^ in P1's
        // model shows whether the views turn it into "-".
        auto account = [](const char* user, QJsonObject faults, QJsonArray devices = {}) {
            TestAccount a;
            a.group = kGroup;
            a.user = QString::fromLatin1(user);
            a.password = kPassword;
            a.devices =
                devices.isEmpty()
                    ? QJsonArray{device(QStringLiteral("P1"), QStringLiteral("10.8.0.5"), QStringLiteral("1"),
                                        QStringLiteral("Hall"), QStringLiteral("XA^1")),
                                 device(QStringLiteral("P2"), QStringLiteral("10.8.0.6"), QStringLiteral("0"),
                                        QStringLiteral("Dock"), QStringLiteral("Y2"))}
                    : devices;
            a.faults = std::move(faults);
            return a;
        };
        const QJsonArray statusOnly{QStringLiteral("status")};
        // The accounts are written before the service starts. The body for "oddlines" splits at LF
        // into five pieces: the first record with a CR left at its end, a lone CR, "no dash", a
        // record with one "-" too many, and an empty rest. Two of them become records.
        QVERIFY(writeAccounts(
            m_faultData.path(),
            {account("plain", {}), account("split", {{QStringLiteral("splitReply"), statusOnly}}),
             account("closes", {{QStringLiteral("closeBeforeReply"), statusOnly}}),
             account("badlength", {{QStringLiteral("contentLength"), QStringLiteral("12abc")}}),
             account("oddlines",
                     {{QStringLiteral("statusBody"),
                       QStringLiteral("a-10.8.0.5-1-r-XA^1\r\n\r\nno dash\nb-c-10.8.0.6-0-r-Y\n")}})}));
        QVERIFY2(m_faultService.start(kFaultIp, m_faultData.path(), QStringLiteral("server"), &error),
                 qPrintable(error));
    }

    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_root->path()));
    }

    void cleanup() {
        // The window goes first because its log lies in the install root. The working directory is
        // then moved out of the folder before the folder is deleted.
        m_w.reset();
        QDir::setCurrent(QDir::tempPath());
        m_root.reset();
    }

    // A login's query: the demo account's devices land in the device records and on the cards.
    void demoLoginFillsTheCards() {
        // Calls the query directly with a login time, as opposed to the refresh button, which
        // leaves the user label alone.
        openWindow(kDemoIp, m_demoData);
        AppContext& ctx = m_w->ctx;
        QVERIFY(queryDeviceStatus(ctx, m_demo, QStringLiteral("2026-12-14 05:44:35")));

        QCOMPARE(ctx.devices.records.size(), 12);
        QCOMPARE(ctx.devices.records.first(),
                 (QStringList{QStringLiteral("PressLine1"), QStringLiteral("10.8.0.11"), QStringLiteral("1"),
                              QStringLiteral("Hall A"), QStringLiteral("XA^070")}));
        QCOMPARE(ctx.devices.records.last(),
                 (QStringList{QStringLiteral("Lift"), QStringLiteral("10.8.0.22"), QStringLiteral("2"),
                              QStringLiteral("Store"), QStringLiteral("xa^070")}));
        QCOMPARE(m_w->ui.userInfoLabel->text(), m_demo.group + QLatin1Char('\\') + m_demo.user +
                                                    QStringLiteral("  Login Time:2026-12-14 05:44:35"));

        QTableView* grid = m_w->ui.deviceCards;
        QVERIFY(grid->isVisible());
        // Twelve cards at three to a row fill rows 0 to 3, and the grid has two rows more than
        // that. Row 3, column 1 is record 3 * 3 + 1 = 10, whose address ends in 21 because the
        // first one ends in 11.
        QCOMPARE(rowCount(grid), 6);
        QCOMPARE(cellText(grid, 0, 0), QStringLiteral("  XA-070\n  在线\n  10.8.0.11"));
        QCOMPARE(cellText(grid, 3, 1), QStringLiteral("  XE-102ExtraLong\n  在线\n  10.8.0.21"));
        QVERIFY(!hasCell(grid, 4, 0));
        QCOMPARE(m_w->logLines(), QStringList());
        QCOMPARE(
            m_demoService.entries(QStringLiteral("request")).last().value(QStringLiteral("user")).toString(),
            m_demo.user);
    }

    // A refresh from the list view, with a search text that stays.
    void demoRefreshRedrawsTheList() {
        openWindow(kDemoIp, m_demoData);
        AppContext& ctx = m_w->ctx;
        // Stands in for a login: the refresh takes the account from the session. No records are
        // drawn yet, so the list is still empty after the switch.
        ctx.session.account = m_demo;
        m_w->ui.userInfoLabel->setText(QStringLiteral("login label"));
        m_w->ui.searchEdit->setText(QStringLiteral("Hall"));
        m_w->ui.listViewButton->click();
        QCOMPARE(rowCount(m_w->ui.deviceList), 0);

        m_w->ui.refreshButton->click();
        // All twelve records are stored although the search text lets four of them through: the
        // search narrows the drawing, not the device records.
        QCOMPARE(ctx.devices.records.size(), 12);
        QCOMPARE(ipColumn(m_w->ui.deviceList),
                 (QStringList{QStringLiteral("10.8.0.11"), QStringLiteral("10.8.0.12"),
                              QStringLiteral("10.8.0.13"), QStringLiteral("10.8.0.14")}));
        QCOMPARE(m_w->ui.userInfoLabel->text(), QStringLiteral("login label")); // written at login only
        QCOMPARE(m_w->ui.userMessageLabel->text(), QString());
    }

    // Rows with ok = false leave ips empty, because refresh() expects the same blank list for each
    // failure and does not look at the column then.
    void refresh_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("ips");
        QTest::addColumn<QStringList>("log"); // lines that must be in PLR.log, in this order
        QTest::newRow("plain") << "plain" << true
                               << QStringList{QStringLiteral("10.8.0.5"), QStringLiteral("10.8.0.6")}
                               << QStringList{};
        QTest::newRow("reply in two writes")
            << "split" << true << QStringList{QStringLiteral("10.8.0.5"), QStringLiteral("10.8.0.6")}
            << QStringList{};
        QTest::newRow("odd lines: CR kept, empty and dashless lines skipped, extra - moves fields")
            << "oddlines" << true << QStringList{QStringLiteral("10.8.0.5"), QStringLiteral("c")}
            << QStringList{};
        QTest::newRow("unknown user")
            << "nobody" << false << QStringList{}
            << QStringList{QStringLiteral("ERROR - current_time error"),
                           QStringLiteral("ERROR - update_data--get_message Error")};
        QTest::newRow("closed before the reply")
            << "closes" << false << QStringList{}
            << QStringList{QStringLiteral("WARNING - recvall(): No recv date"),
                           QStringLiteral("ERROR - update_data--get_message Error")};
        QTest::newRow("Content-Length not a number")
            << "badlength" << false << QStringList{}
            << QStringList{QStringLiteral("ERROR - recvall() :"),
                           QStringLiteral("ERROR - update_data--get_message Error")};
    }
    void refresh() {
        QFETCH(QString, user);
        QFETCH(bool, ok);
        QFETCH(QStringList, ips);
        QFETCH(QStringList, log);
        openWindow(kFaultIp, m_faultData);
        AppContext& ctx = m_w->ctx;
        ctx.session.account = LoginAccount{kGroup, user, kPassword};
        // An old record is drawn first, so that a failure can be seen to remove it and a success
        // to replace it.
        ctx.devices.records = {QStringList{QStringLiteral("old"), QStringLiteral("10.8.0.99"),
                                           QStringLiteral("1"), QStringLiteral("r"), QStringLiteral("X")}};
        showListView(ctx);
        QCOMPARE(rowCount(m_w->ui.deviceList), 1);

        m_w->ui.refreshButton->click();
        QCOMPARE(m_w->ui.userMessageLabel->text(), ok ? QString() : QStringLiteral("刷新失败"));
        // After a failure the records are gone and the table still has its one row, but the
        // address cell reads as empty. Hence the expected list holds one empty string instead of
        // none.
        QCOMPARE(ipColumn(m_w->ui.deviceList), ok ? ips : QStringList{QString()});
        if (!ok)
            QVERIFY(ctx.devices.records.isEmpty());
        if (user == QLatin1String("oddlines")) {
            QCOMPARE(ctx.devices.records.at(0).last(), QStringLiteral("XA^1\r"));
            QCOMPARE(ctx.devices.records.at(1).size(), 6);
            QCOMPARE(cellText(m_w->ui.deviceList, 0, 1), QStringLiteral("XA-1\r"));
        }
        const QStringList lines = m_w->logLines();
        // The counts are compared first, which also keeps lines.at(i) within range. The lines are
        // compared by their beginning, so an error text after the expected part may vary.
        QCOMPARE(lines.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(lines.at(i).startsWith(log.at(i)), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The refresh asks the region selected now, not the one of the login.
    void refreshAsksTheSelectedRegion() {
        // The window has the fault service's CA file but an address where nothing listens.
        // Changing the address of region 2 is therefore enough to make that region work, while the
        // one selected at first keeps failing.
        openWindow(kNobody, m_faultData);
        AppContext& ctx = m_w->ctx;
        ctx.deployment.regions[2].serviceAddress = kFaultIp;
        ctx.session.account = LoginAccount{kGroup, QStringLiteral("plain"), kPassword};
        m_w->ui.refreshButton->click();
        QCOMPARE(m_w->ui.userMessageLabel->text(), QStringLiteral("刷新失败"));
        QVERIFY(m_w->logLines().first().startsWith(QStringLiteral("ERROR - get_message:")));

        m_w->ui.regionCombo->setCurrentIndex(2);
        m_w->ui.userMessageLabel->clear();
        m_w->ui.refreshButton->click();
        QCOMPARE(ctx.session.serviceAddress, kFaultIp);
        QCOMPARE(ctx.devices.records.size(), 2);
        QCOMPARE(cellText(m_w->ui.deviceCards, 0, 1), QStringLiteral("  Y2\n  离线\n  10.8.0.6"));
    }
};

QTEST_MAIN(TestDeviceRefresh)
#include "test_device_refresh.moc"
