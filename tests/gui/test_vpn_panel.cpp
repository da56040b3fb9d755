// The connection panel, its log view, the status indicator and the tunnel's controls on the real
// window (offscreen), with the fake platform.

#include "connection_panel.h"
#include "layout_shrink.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "ping_output.h"
#include "status_indicator.h"
#include "step_wait.h"
#include "test_tunnel_fixture.h"
#include "tunnel_watch.h"
#include "tunnel_wiring.h"
#include "window_assembly.h"

#include <QApplication>

#include <QImage>
#include <QTimer>
#include <QtTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

using namespace tunnel;

namespace {

// Checks that the tunnel functions change the real window's widgets as they should. Each test
// assembles its own window around a fake platform, puts state, log files or ping output into the
// fixture, calls one entry point with the fixture's context, and reads the result back from the
// widgets and the application log. The context is the state everything shares: the tunnel
// functions receive it, and through it they reach the window, the paths and the tunnel flags.
// Tests that start the heartbeat must wait for it and its poll to end before the window and the
// context are destroyed.
const QRgb kUpColour = qRgb(0, 200, 0);
const QRgb kDownColour = qRgb(200, 0, 0);

// The window as start-up leaves it, in a fresh install root whose two indicator pictures are plain
// colours, so that a test can tell which one the button shows.
struct PanelWindow {
    // Declared first, so destroyed last: the window is assembled with this fixture's context.
    TunnelFixture f;
    layout::MainWindowUi ui;
    layout::MainWindow window; // destroyed before ui, which only points into it

    // The pictures are written only after assembly, so the indicator tests depend on them being
    // read when a state is shown, not at start-up. With false, neither file is made.
    explicit PanelWindow(bool withPictures = true) {
        assembleMainWindow(f.ctx, ui, window);
        if (withPictures) {
            QDir().mkpath(f.path(QStringLiteral("Parameter")));
            picture(kUpColour).save(f.path(QStringLiteral("Parameter/connect.png")));
            picture(kDownColour).save(f.path(QStringLiteral("Parameter/unconnect.png")));
        }
    }
    // One flat colour, so one sampled pixel stands for the whole picture. PNG is lossless, and
    // both this format and qRgb give full alpha, so the colour read back can be compared exactly.
    static QImage picture(QRgb colour) {
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // The colour of the settings button's picture; 0 when it shows none.
    QRgb indicatorColour() const {
        // Samples the centre of the 30 by 30 picture. The 0 for "no picture" cannot be mistaken
        // for either colour, because qRgb sets alpha to 255.
        const QPixmap pixmap = ui.tunnelButton->icon().pixmap(30, 30);
        return pixmap.isNull() ? 0 : pixmap.toImage().pixel(15, 15);
    }
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < ui.openVpnLogView->count(); ++i)
            out.append(ui.openVpnLogView->item(i)->text());
        return out;
    }
};

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// is not a test: it supplies the rows for the slot it is named after, which then runs once per
// row.
class TestVpnPanel : public QObject {
    Q_OBJECT
private slots:
    void indicator_data();
    void indicator();
    void indicatorFollowsAShrunkLayout();
    void indicatorIsDescribed();
    void indicatorWithoutPicturesShowsNone();
    void indicatorWithoutWindowIsLogged();
    void logViewShowsEveryLineWithItsLineFeed();
    void logViewWithoutLog();
    void logViewReadsTheLegacyCodePage();
    void logViewDeletesAnOversizedLogAfterShowingIt_data();
    void logViewDeletesAnOversizedLogAfterShowingIt();
    void panelToggles_data();
    void panelToggles();
    void panelReplacesTheConnectingText();
    void panelOpensScrolledToTheNewestLine();
    void wiredControls();
    void heartbeatReachesTheIndicator();
    void tickAndIndicatorUpdateWaitForAStep();
};

void TestVpnPanel::indicator_data() {
    // The rows cross both states with both languages: the label depends on the two together, the
    // colour on the state alone.
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("up") << true << true << "在线状态" << kUpColour;
    QTest::newRow("up, English") << true << false << "Connected" << kUpColour;
    QTest::newRow("down") << false << true << "离线状态" << kDownColour;
    QTest::newRow("down, English") << false << false << "Disconnected" << kDownColour;
}

void TestVpnPanel::indicator() {
    QFETCH(bool, connected);
    QFETCH(bool, chinese);
    QFETCH(QString, label);
    QFETCH(QRgb, colour);
    PanelWindow w;
    w.f.ctx.paths.chinese = chinese;
    // The text and the icon size start out wrong on purpose, so the comparisons below pass only if
    // the call sets both.
    w.ui.userMessageLabel->setText(QStringLiteral("earlier text"));
    w.ui.tunnelButton->setIconSize(QSize(16, 16));

    showTunnelState(w.f.ctx, connected);

    QCOMPARE(w.ui.userMessageLabel->text(), label);
    QCOMPARE(w.indicatorColour(), colour);
    QCOMPARE(w.ui.tunnelButton->iconSize(), QSize(30, 30));
    QCOMPARE(w.f.appLogRecords(), QStringList{});
}

// The picture carries the tunnel's state: assistive technology reads it as the button's
// description, in the current language (the change is announced to a listening screen reader,
// which test_e2e_screen_reader hears).
void TestVpnPanel::indicatorIsDescribed() {
    PanelWindow w;
    QPushButton* button = w.ui.tunnelButton;
    QCOMPARE(button->accessibleDescription(), QString()); // the start-up picture says nothing yet
    // No state has been shown yet, so there is nothing to describe and the text stays empty.
    describeTunnelState(w.f.ctx);
    QCOMPARE(button->accessibleDescription(), QString());

    showTunnelState(w.f.ctx, true); // the description follows the picture
    QCOMPARE(button->accessibleDescription(), QStringLiteral("在线状态"));
    showTunnelState(w.f.ctx, false);
    QCOMPARE(button->accessibleDescription(), QStringLiteral("离线状态"));

    w.f.ctx.paths.chinese = false; // a language switch describes the state again
    // This call is given no state, so it must recall the last one shown: after the false above,
    // the new language has to give "Disconnected".
    describeTunnelState(w.f.ctx);
    QCOMPARE(button->accessibleDescription(), QStringLiteral("Disconnected"));
    showTunnelState(w.f.ctx, true);
    QCOMPARE(button->accessibleDescription(), QStringLiteral("Connected"));
}

// On a screen too small for the window its layout is shrunk, and the indicator's picture with it.
void TestVpnPanel::indicatorFollowsAShrunkLayout() {
    PanelWindow w;
    // Kept so it can be put back at the end: the application font is shared by the whole process,
    // and later tests must not run with a shrunk one.
    const QFont applicationFont = QApplication::font();
    shrinkLayout(&w.window, 0.85);
    w.ui.tunnelButton->setIconSize(QSize(16, 16));
    showTunnelState(w.f.ctx, true);
    // The normal size is 30, and 30 * 0.85 = 25.5, which rounds to 26. The 16 set above shows that
    // the size comes from the shrink factor, not from the button's previous size.
    QCOMPARE(w.ui.tunnelButton->iconSize(), QSize(26, 26));
    QApplication::setFont(applicationFont);
}

void TestVpnPanel::indicatorWithoutPicturesShowsNone() {
    PanelWindow w(false);
    // A missing picture costs only the icon: the label still changes and nothing is logged.
    showTunnelState(w.f.ctx, false);
    QCOMPARE(w.indicatorColour(), QRgb(0));
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("离线状态"));
    QCOMPARE(w.f.appLogRecords(), QStringList{});
}

void TestVpnPanel::indicatorWithoutWindowIsLogged() {
    // The fixture alone, with no window assembled: the call must return after logging one record
    // instead of touching widgets.
    TunnelFixture f;
    showTunnelState(f.ctx, true);
    QCOMPARE(f.appLogRecords(),
             QStringList{QStringLiteral("ERROR - set_vpnconnect_ui the window is not built")});
}

void TestVpnPanel::logViewShowsEveryLineWithItsLineFeed() {
    PanelWindow w;
    QByteArray log;
    for (int i = 1; i <= 300; ++i)
        log += "2026-12-14 05:56:53 line " + QByteArray::number(i) + "\r\n";
    // An unfinished last line, as when the log is read in mid-write. It becomes item 301 and is
    // the only one without a line feed; the others lose their carriage return but keep the "\n".
    log += "2026-12-14 05:56:53 half writ";
    w.f.write(QStringLiteral("openvpn.log"), log);
    w.window.resize(800, 600);
    // The panel and the window have to be really shown, because the scroll bar gets a range only
    // once the list has been laid out at a real size.
    w.ui.connectionPanel->show();
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    showOpenVpnLog(w.f.ctx);

    const QStringList items = w.items();
    QCOMPARE(items.size(), 301);
    QCOMPARE(items.first(), QStringLiteral("2026-12-14 05:56:53 line 1\n"));
    QCOMPARE(items.at(299), QStringLiteral("2026-12-14 05:56:53 line 300\n"));
    QCOMPARE(items.last(), QStringLiteral("2026-12-14 05:56:53 half writ"));
    QVERIFY(w.ui.openVpnLogView->uniformItemSizes());
    QScrollBar* bar = w.ui.openVpnLogView->verticalScrollBar();
    // The range must be above zero before the position is compared; otherwise 0 == 0 would pass
    // without any scrolling.
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // A refill replaces the items.
    w.f.write(QStringLiteral("openvpn.log"), "one\ntwo\n");
    showOpenVpnLog(w.f.ctx);
    QCOMPARE(w.items(), (QStringList{QStringLiteral("one\n"), QStringLiteral("two\n")}));
}

void TestVpnPanel::logViewWithoutLog() {
    PanelWindow w;
    // A leftover item shows that the view is emptied even when no log can be read. Both attempts
    // then leave a record: a warning for UTF-8 and an error for the fallback.
    w.ui.openVpnLogView->addItem(QStringLiteral("from before"));
    showOpenVpnLog(w.f.ctx);
    QCOMPARE(w.ui.openVpnLogView->count(), 0);
    const QStringList records = w.f.appLogRecords();
    QCOMPARE(records.size(), 2);
    QVERIFY2(records[0].startsWith(QStringLiteral("WARNING - open openvpn.log utf-8--  ")),
             qPrintable(records[0]));
    QVERIFY2(records[1].startsWith(QStringLiteral("ERROR - open openvpn.log ANSI--  ")),
             qPrintable(records[1]));
}

void TestVpnPanel::logViewReadsTheLegacyCodePage() {
    PanelWindow w;
    // In UTF-8 the byte E9 opens a three-byte sequence, and the "/" after it cannot continue one,
    // so the first read fails. The fallback reads the byte as U+00E9, which leaves just the
    // warning in the log.
    w.f.write(QStringLiteral("openvpn.log"),
              "Reading C:/Users/Jos\xe9/config\r\nInitialization Sequence Completed\r\n");
    showOpenVpnLog(w.f.ctx);
    QCOMPARE(w.items(), (QStringList{QStringLiteral("Reading C:/Users/Jos\u00e9/config\n"),
                                     QStringLiteral("Initialization Sequence Completed\n")}));
    const QStringList records = w.f.appLogRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY(records[0].startsWith(QStringLiteral("WARNING - open openvpn.log utf-8--  ")));
}

void TestVpnPanel::logViewDeletesAnOversizedLogAfterShowingIt_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("exactly the limit stays") << 1000000 << false;
    QTest::newRow("one byte over goes") << 1000001 << true;
}

void TestVpnPanel::logViewDeletesAnOversizedLogAfterShowingIt() {
    QFETCH(int, size);
    QFETCH(bool, deleted);
    PanelWindow w;
    QByteArray log;
    const QByteArray line = "2026-12-14 05:56:53 TLS Error: TLS handshake failed, and some more text\n";
    // Whole 72-byte lines are added while they fit: 13,888 of them make 999,936 bytes. The padding
    // below then adds 64 or 65 bytes without a line feed, so the size is exact and the last line
    // is never empty.
    while (log.size() + line.size() <= size)
        log += line;
    log += QByteArray(size - log.size(), 'x');
    w.f.write(QStringLiteral("openvpn.log"), log);

    showOpenVpnLog(w.f.ctx);
    // One read takes the newest million bytes, from the first line that starts in them: here all
    // lines but the first one.
    QCOMPARE(w.ui.openVpnLogView->count(), log.count('\n') + 1 - (deleted ? 1 : 0));
    QCOMPARE(QFileInfo::exists(w.f.ctx.tunnel.logPath), !deleted);
    QCOMPARE(w.f.appLogRecords(), QStringList{});
    // No OpenVPN holds it: moved aside whole, not lost.
    if (deleted) {
        QFile rotated(w.f.ctx.tunnel.logPath + QStringLiteral(".1"));
        QVERIFY(rotated.open(QIODevice::ReadOnly));
        // The moved file must also hold the first line, which the view left out.
        QCOMPARE(rotated.readAll(), log);
    }

    showOpenVpnLog(w.f.ctx); // the next refill shows what is left
    QCOMPARE(w.ui.openVpnLogView->count(), deleted ? 0 : log.count('\n') + 1);
}

void TestVpnPanel::panelToggles_data() {
    QTest::addColumn<bool>("listView");
    QTest::newRow("list view current") << true;
    QTest::newRow("card view current") << false;
}

void TestVpnPanel::panelToggles() {
    QFETCH(bool, listView);
    PanelWindow w;
    // Whether the device list is hidden tells which view is current. The window is never shown
    // here, so the checks use isHidden, which reports each widget's own flag; isVisible would be
    // false throughout.
    w.ui.deviceList->setHidden(!listView);
    w.ui.searchEdit->setHidden(!listView);
    w.ui.searchButton->setHidden(!listView);
    w.ui.signOutPanel->show();
    w.ui.connectProgressBar->show();
    w.f.ctx.paths.managerToolFolder = QStringLiteral("C:/Ornith");
    w.f.ctx.paths.openVpnFolder = QStringLiteral("D:/vpn");
    w.f.ctx.paths.vncViewerFolder = QStringLiteral("E:/vnc");
    // Set directly, with no heartbeat running: opening the panel must take the label and the
    // picture from this flag.
    w.f.ctx.tunnel.shared.tunnelUp = true;
    w.f.write(QStringLiteral("openvpn.log"), "a\nb\n");

    toggleConnectionPanel(w.f.ctx);
    QVERIFY(!w.ui.connectionPanel->isHidden());
    QVERIFY(w.ui.signOutPanel->isHidden());
    QVERIFY(w.ui.connectProgressBar->isHidden());
    QCOMPARE(w.ui.managerToolFolderEdit->text(), QStringLiteral("C:/Ornith"));
    QCOMPARE(w.ui.openVpnFolderEdit->text(), QStringLiteral("D:/vpn"));
    QCOMPARE(w.ui.vncFolderEdit->text(), QStringLiteral("E:/vnc"));
    QCOMPARE(w.items(), (QStringList{QStringLiteral("a\n"), QStringLiteral("b\n")}));
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("在线状态"));
    QCOMPARE(w.indicatorColour(), kUpColour);
    // While the panel is open the search controls are hidden whichever view is current; closing it
    // brings them back only for the list view.
    QVERIFY(w.ui.searchEdit->isHidden() && w.ui.searchButton->isHidden());

    toggleConnectionPanel(w.f.ctx);
    QVERIFY(w.ui.connectionPanel->isHidden());
    QCOMPARE(w.ui.searchEdit->isHidden(), !listView);
    QCOMPARE(w.ui.searchButton->isHidden(), !listView);
}

void TestVpnPanel::panelReplacesTheConnectingText() {
    PanelWindow w;
    w.ui.connectProgressBar->show();
    w.ui.userMessageLabel->setText(QStringLiteral("连接中......."));
    toggleConnectionPanel(w.f.ctx);
    QVERIFY(w.ui.connectProgressBar->isHidden());
    // The tunnel flag was not set here, so the text left over from connecting gives way to the
    // disconnected label.
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("离线状态"));
}

void TestVpnPanel::panelOpensScrolledToTheNewestLine() {
    PanelWindow w;
    QByteArray log;
    for (int i = 1; i <= 500; ++i)
        log += "2026-12-14 05:56:53 line " + QByteArray::number(i) + "\n";
    w.f.write(QStringLiteral("openvpn.log"), log);
    w.window.resize(800, 600);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    toggleConnectionPanel(w.f.ctx); // the panel gets its size only after this returns
    QScrollBar* bar = w.ui.openVpnLogView->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Gives late layout passes time to run, so a scroll made before the list had its final size
    // would show up as a position short of the end.
    QTest::qWait(50);
    QCOMPARE(bar->value(), bar->maximum());
    const QListWidgetItem* last = w.ui.openVpnLogView->item(499);
    // Item 499 is the last of the 500 lines. Both rectangles are in viewport coordinates, so this
    // checks that the row is really in sight, not just that the bar is at its end.
    QVERIFY(w.ui.openVpnLogView->viewport()->rect().intersects(w.ui.openVpnLogView->visualItemRect(last)));
}

void TestVpnPanel::wiredControls() {
    PanelWindow w;
    connectTunnelHandlers(w.f.ctx);
    QVERIFY(w.f.ctx.tunnel.connectProgressTimer);
    // As a child of the window, the timer is deleted along with it.
    QCOMPARE(w.f.ctx.tunnel.connectProgressTimer->parent(), &w.window);

    QTest::mouseClick(w.ui.tunnelButton, Qt::LeftButton);
    QVERIFY(!w.ui.connectionPanel->isHidden());

    // Connect without an OpenVPN installation: the path test stops it.
    w.f.ctx.paths.openVpnFolder = w.f.path(QStringLiteral("vpn"));
    QTest::mouseClick(w.ui.connectButton, Qt::LeftButton);
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("VPN 路径错误"));
    QVERIFY(w.ui.connectProgressBar->isHidden());

    // Connect with one: the tick runs and gives up when OpenVPN never shows.
    w.f.makeOpenVpnRoot(true, true);
    // The fake platform accepts the start, but the program never counts as running, which drives
    // the attempt to its failure text.
    w.f.platform.startedProgramsRun = false;
    QTest::mouseClick(w.ui.connectButton, Qt::LeftButton);
    QCOMPARE(w.ui.connectProgressBar->value(), 50);
    QVERIFY(w.f.ctx.tunnel.connectProgressTimer->isActive());
    QTRY_COMPARE(w.ui.userMessageLabel->text(), QStringLiteral("连接失败"));
    QVERIFY(!w.f.ctx.tunnel.connectProgressTimer->isActive());

    QTest::mouseClick(w.ui.disconnectButton, Qt::LeftButton);
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("离线状态"));

    // The panel has been open since the first click, so this click closes it.
    QTest::mouseClick(w.ui.tunnelButton, Qt::LeftButton);
    QVERIFY(w.ui.connectionPanel->isHidden());
}

void TestVpnPanel::heartbeatReachesTheIndicator() {
    PanelWindow w;
    // The recorded reply has to match the ping format this build parses, or the heartbeat would
    // not recognise it as alive.
    w.f.platform.pingOutputs = {tunnelTestData(kSystemPingFormat == PingFormat::Windows
                                                   ? QStringLiteral("ping/windows-en-cp1252-alive.txt")
                                                   : QStringLiteral("ping/linux-loopback-alive.txt"))
                                    .toStdString()};
    startHeartbeatAndPollOnWindow(w.f.ctx);
    // The result crosses from the heartbeat's thread to the window through the poll timer, so it
    // can arrive only while the event loop runs; hence the retrying comparison.
    QTRY_COMPARE(w.ui.userMessageLabel->text(), QStringLiteral("在线状态"));
    QCOMPARE(w.indicatorColour(), kUpColour);
    QVERIFY(w.f.ctx.tunnel.shared.tunnelUp);
    waitHeartbeatAndPoll(w.f.ctx.tunnel, w.f.ctx.platform);
    QVERIFY(!w.f.ctx.tunnel.heartbeatThread && !w.f.ctx.tunnel.statusPollTimer);
}

void TestVpnPanel::tickAndIndicatorUpdateWaitForAStep() {
    PanelWindow w;
    connectTunnelHandlers(w.f.ctx);
    w.f.platform.pingOutputs = {tunnelTestData(kSystemPingFormat == PingFormat::Windows
                                                   ? QStringLiteral("ping/windows-en-cp1252-alive.txt")
                                                   : QStringLiteral("ping/linux-loopback-alive.txt"))
                                    .toStdString()};
    w.f.platform.startedProgramsRun = false;
    // Shows the down picture first, so that an update held back during the step can be told from a
    // picture that was never set.
    showTunnelState(w.f.ctx, false);
    // Whatever the outcome, the tick and the heartbeat end before the window goes.
    struct StopAll {
        AppContext& ctx;
        ~StopAll() {
            ctx.tunnel.connectProgressTimer->stop();
            waitHeartbeatAndPoll(ctx.tunnel, ctx.platform);
        }
    } stopAll{w.f.ctx};

    // A step, run from the event loop as a handler is: while it waits, the tick's timer fires every
    // millisecond and the status poll finds the heartbeat up.
    int ticksDuringStep = -1;
    QRgb indicatorDuringStep = 0;
    bool stepEnded = false;
    QTimer::singleShot(0, [&] {
        w.f.ctx.tunnel.connectProgressTimer->start(1);
        startHeartbeatAndPollOnWindow(w.f.ctx);
        step_wait::pause(std::chrono::milliseconds(150));
        // Both values are taken inside the step, before control goes back to the event loop, where
        // the held updates are let through.
        ticksDuringStep = w.f.ctx.tunnel.connectProgressTicks;
        indicatorDuringStep = w.indicatorColour();
        stepEnded = true;
    });
    QTRY_VERIFY(stepEnded);
    QCOMPARE(ticksDuringStep, 0);
    QCOMPARE(indicatorDuringStep, kDownColour);
    QVERIFY(w.f.ctx.tunnel.shared.tunnelUp); // the poll itself is not held, only its window update

    // After the step both come.
    QTRY_COMPARE(w.indicatorColour(), kUpColour);
    QTRY_VERIFY(w.f.ctx.tunnel.connectProgressTicks > 0);
}

// Supplies a main that creates the QApplication the widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestVpnPanel)
#include "test_vpn_panel.moc"
