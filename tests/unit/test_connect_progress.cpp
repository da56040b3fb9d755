// Bringing the tunnel up and down: every path of a start, a tick and a stop, through the fake
// platform and a view that records what the window would show.

#include "connect_progress.h"
#include "forwarding_platform.h"
#include "heartbeat.h"
#include "messages.h"
#include "openvpn.h"
#include "test_tunnel_fixture.h"

#include <QTimer>
#include <QtTest>

#include <functional>

using namespace tunnel;

namespace {

// Converts the platform's own name for a program to a QString, so that a test can build a path
// under vpn/bin without spelling out how one system names its executables.
QString image(const char* base) {
    return QString::fromStdString(platform::imageName(base));
}

// Cuts the sample log just after its first "Protocol options" line, newline included, so the text
// ends while the tunnel is still up. The sample must contain that line exactly: without it indexOf
// gives -1 and the result would be a short, meaningless piece of the log's start.
QByteArray successLogWhileUp() {
    const QByteArray all = tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-success.log"));
    const QByteArray last = "Protocol options: protocol-flags cc-exit tls-ekm dyn-tls-crypt\n";
    return all.left(all.indexOf(last) + last.size());
}

// What the window would show, as one event per line, and the text of the message label, which the
// indicator also writes (its state text).
class RecordingView final : public ConnectionView {
public:
    // Keeps a reference to the context, not a copy. A test may therefore switch paths.chinese
    // after the view exists, and the next indicator text follows the new language. The context has
    // to outlive the view.
    explicit RecordingView(const AppContext& ctx) : m_ctx(ctx) {}
    // Tests compare this list in order and by exact text, so a changed event wording breaks them,
    // as well as barValues, which parses it.
    QStringList events;
    QString label;
    void showMessage(const QString& text) override {
        events.append(QStringLiteral("message ") + text);
        label = text;
    }
    void setBarVisible(bool visible) override {
        events.append(visible ? QStringLiteral("bar shown") : QStringLiteral("bar hidden"));
    }
    void setBarValue(int value) override { events.append(QStringLiteral("bar %1").arg(value)); }
    // Overwrites the label without adding a "message" event. That is why a failed check can end
    // with the label 离线状态 while the events show only "indicator down".
    void showIndicator(bool connected) override {
        events.append(connected ? QStringLiteral("indicator up") : QStringLiteral("indicator down"));
        const MessagePair up{"在线状态", "Connected"};
        const MessagePair down{"离线状态", "Disconnected"};
        label = pick(connected ? up : down, m_ctx.paths.chinese);
    }
    void refreshLog() override { events.append(QStringLiteral("log view refilled")); }

    QString lastMessage() const { return label; }
    // Extracts the bar's numbers in the order they were set. "bar shown" and "bar hidden" share
    // the prefix, so the character at index 4 decides: "bar 51" has a digit there and yields 51,
    // "bar hidden" has an h and is skipped.
    QList<int> barValues() const {
        QList<int> values;
        for (const QString& e : events)
            if (e.startsWith(QStringLiteral("bar ")) && e.at(4).isDigit())
                values.append(e.mid(4).toInt());
        return values;
    }

private:
    const AppContext& m_ctx;
};

// The fake platform with a hook on the start and on the legacy decoding, so that a test can play
// the part of OpenVPN writing its log or of a file that changes between two looks.
class HookPlatform final : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Called with the program name after the fake has handled the start. Left empty, a start has
    // no side effect.
    std::function<void(const std::string& program)> onStart;
    // Replaces the legacy decoding when set; left empty, the call goes on to the forwarding
    // platform.
    std::function<platform::Result<std::string>(const std::string&)> decode;

    std::unique_ptr<platform::OwnedProcess> startOwned(const std::string& program,
                                                       const std::string& parameters,
                                                       const std::string& workingFolder,
                                                       platform::WindowMode mode) override {
        // The fake handles the start first and the hook runs second, but still before the caller
        // gets the process back. Whatever the hook writes to the log is thus already there when
        // the code under test first looks at it.
        auto started = ForwardingPlatform::startOwned(program, parameters, workingFolder, mode);
        if (onStart)
            onStart(program);
        return started;
    }
    platform::Result<std::string> decodeLegacyCodePage(const std::string& bytes) override {
        return decode ? decode(bytes) : ForwardingPlatform::decodeLegacyCodePage(bytes);
    }
};

// The tunnel of an earlier start, running until it is ended; ending it runs `onEnd`.
class EarlierTunnel final : public platform::OwnedProcess {
public:
    // The callback is called without a test for emptiness, so it must hold a real function; an
    // empty std::function would throw when the tunnel is ended.
    explicit EarlierTunnel(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}
    bool running() override { return m_running; }
    // Clears the running flag before the callback, so code run from there already sees the process
    // as gone. The end reports success, which lets the new start go on to its next step.
    bool end() override {
        m_running = false;
        m_onEnd();
        return true;
    }
    void onEnded(std::function<void()>) override {} // the tests here end it only through `end`

private:
    bool m_running = true;
    std::function<void()> m_onEnd;
};

// A start followed tick by tick, on a context that uses the hookable platform.
struct ProgressFixture {
    // The order of these members matters: hooks wraps the platform of f, ctx refers to hooks and
    // to the log of f, and view refers to ctx. C++ builds them from top to bottom and destroys
    // them in reverse, so each one outlives those that refer to it.
    TunnelFixture f;
    HookPlatform hooks{f.platform};
    AppContext ctx{hooks, f.log};
    RecordingView view{ctx};
    QTimer timer;

    // ctx is a second context beside the one in f. It takes over the same install root and log
    // path, so files written through f are the ones the code under test reads. The timings are
    // shortened, and the folder "vpn" is where the tests expect the OpenVPN tree.
    ProgressFixture() {
        ctx.installRoot = f.ctx.installRoot;
        ctx.tunnel.logPath = f.ctx.tunnel.logPath;
        ctx.timings = TunnelFixture::shrunkTimings();
        ctx.tunnel.connectProgressTimer = &timer;
        ctx.paths.openVpnFolder = f.path(QStringLiteral("vpn"));
    }
    // Runs ticks by hand until the tick stops itself (or `limit` ticks have run).
    int tickUntilStopped(int limit = 200) {
        // The timer serves only as the sign that a start is still under way; ticks are called
        // directly, so the count does not depend on real time. The result is 0 when a start failed
        // before the timer began. The limit of 200 lies well above the 51 ticks of the longest
        // start here and keeps a tick that never stops from hanging the test.
        int ticks = 0;
        while (timer.isActive() && ticks < limit) {
            runConnectProgressTick(ctx, view);
            ++ticks;
        }
        return ticks;
    }
};

} // namespace

// Each test builds its own ProgressFixture, prepares files and the fake platform, calls runConnect
// or runDisconnect, and then compares the view's events, the two shared flags and the log records.
// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot
// without that ending runs once for each row.
class TestConnectProgress : public QObject {
    Q_OBJECT
private slots:
    void startBesideAProxy_data();
    void startBesideAProxy();
    void startFailures_data();
    void startFailures();
    void startThatVerifiesUp();
    void untrustedInstallationIsNotStarted_data();
    void untrustedInstallationIsNotStarted();
    void verificationSucceedsAtTheSeventhCheck();
    void earlierRunsSuccessDoesNotCount();
    void timerDrivesTheTicks();
    void stop_data();
    void stop();
    void stopLeavesARunningTickAlone();
};

// Every way a start can end without the tunnel up.
void TestConnectProgress::startFailures_data() {
    // The scenario is not only a label: startFailures compares this text to decide what to
    // prepare, so a row and the branch there must use the same words.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("bar");
    // True means that the bar was never hidden, not merely that it was visible at some point.
    QTest::addColumn<bool>("barShownAtEnd");
    QTest::addColumn<bool>("tunnelFlagAfter"); // both flags start true
    QTest::addColumn<bool>("heartbeatAfter");
    QTest::addColumn<QStringList>("records"); // "PLR.log", without time stamps
    QTest::addColumn<bool>("logViewRefilled");

    // The bar of a start whose program never runs: 10, 20 and 50 from the start itself, then one
    // more per tick, 51 at tick 1 up to 99 at tick 49. Tick 50 adds no value and tick 51 gives up,
    // so the list ends at 99.
    QList<int> climb{10, 20, 50};
    for (int tick = 1; tick <= 49; ++tick)
        climb.append(50 + tick);

    // Fails at the first path test: the bar gets no further than 10 and is hidden, and both flags
    // keep their value because nothing was ended.
    QTest::newRow("missing executable")
        << "no executable"
        << "VPN 路径错误" << QList<int>{10} << false << true << true
        << QStringList{QStringLiteral(
               "WARNING - Diagnosis: The OpenVPN program was not found. Check OpenVPN's "
               "folder in the connection panel, or reinstall OpenVPN. | ")}
        << false;
    // One step further than the row above, with the bar at 20. This ending leaves no record in the
    // log.
    QTest::newRow("missing client.ovpn")
        << "no configuration"
        << "请退出并获得证书" << QList<int>{10, 20} << false << true << true << QStringList{} << false;
    // The executable is there for the path tests and disappears when the earlier tunnel is ended,
    // so the failure comes only at the start itself, after the bar reached 50. This is the one row
    // in which the bar stays visible.
    QTest::newRow("DoConnect false") << "executable vanishes"
                                     << "请检查VPN路径和文件" << QList<int>{10, 20, 50} << true << true
                                     << true
                                     << QStringList{QStringLiteral(
                                            "WARNING - Diagnosis: The OpenVPN program was not found.")}
                                     << false;
    QTest::newRow("51st tick without OpenVPN")
        << "never runs"
        << "连接失败" << climb << false << true << true
        << QStringList{QStringLiteral("WARNING - Diagnosis: OpenVPN has ended for a reason not known")}
        << true;
    QStringList sevenFailedReads;
    // Each of the seven checks tries the missing log as UTF-8 and then as ANSI and records both
    // failures. That makes 14 records, and the timeout and the diagnosis bring the list to 16.
    for (int i = 0; i < 7; ++i)
        sevenFailedReads << QStringLiteral("WARNING - checkvpnlog_isconnect open openvpn.log utf-8")
                         << QStringLiteral("ERROR - checkvpnlog_isconnect open openvpn.log ANSI");
    sevenFailedReads << QStringLiteral("WARNING - checkvpnlog_isconnect timeout")
                     << QStringLiteral(
                            "WARNING - Diagnosis: The tunnel did not come up, for a reason not known");
    // OpenVPN counts as running at the first tick, so the bar goes from 51 straight to 99 and the
    // checks begin. Unlike the failures above, a failed verification clears both flags.
    QTest::newRow("seven failed checks: no log") << "runs without log"
                                                 << "离线状态" << QList<int>{10, 20, 50, 51, 99} << false
                                                 << false << false << sevenFailedReads << true;
    // The log can be read here, so there are no read failures to record: only the timeout and a
    // diagnosis drawn from the TLS lines.
    QTest::newRow("seven failed checks: TLS failure")
        << "tls failure"
        << "离线状态" << QList<int>{10, 20, 50, 51, 99} << false << false << false
        << QStringList{QStringLiteral("WARNING - checkvpnlog_isconnect timeout"),
                       QStringLiteral(
                           "WARNING - Diagnosis: The tunnel server does not answer (the TLS handshake "
                           "did not complete). This network may block UDP")}
        << true;
}

void TestConnectProgress::startFailures() {
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    QFETCH(QList<int>, bar);
    QFETCH(bool, barShownAtEnd);
    QFETCH(bool, tunnelFlagAfter);
    QFETCH(bool, heartbeatAfter);
    QFETCH(QStringList, records);
    QFETCH(bool, logViewRefilled);

    ProgressFixture p;
    // Both flags start as true, so that each row shows whether its ending clears them or leaves
    // them alone.
    p.ctx.tunnel.shared.tunnelUp = true;
    setPingAnswered(p.ctx.tunnel.shared, true);
    p.f.makeOpenVpnRoot(scenario != QLatin1String("no executable"),
                        scenario != QLatin1String("no configuration"));
    const QString executable = p.f.path(QStringLiteral("vpn/bin/") + image("openvpn"));
    // The path is captured by value: p holds the tunnel and was declared before `executable`, so
    // it also outlives that local variable.
    if (scenario == QLatin1String("executable vanishes")) // while the earlier tunnel is ended
        p.ctx.tunnel.openVpn = std::make_unique<EarlierTunnel>([executable] { QFile::remove(executable); });
    if (scenario == QLatin1String("never runs"))
        p.f.platform.startedProgramsRun = false;
    // The log is written from within the start, so its lines belong to this run and not to an
    // earlier one.
    if (scenario == QLatin1String("tls failure"))
        p.hooks.onStart = [&p](const std::string&) {
            p.f.write(QStringLiteral("openvpn.log"),
                      tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-tls-failure.log")));
        };

    runConnect(p.ctx, p.view);
    p.tickUntilStopped();

    // Every start opens the same way, even one that fails at once: the old message is cleared, the
    // bar appears, and the waiting text follows.
    QCOMPARE(p.view.events.mid(0, 3), (QStringList{QStringLiteral("message "), QStringLiteral("bar shown"),
                                                   QStringLiteral("message 连接中.......")}));
    QCOMPARE(p.view.lastMessage(), message);
    QCOMPARE(p.view.barValues(), bar);
    // A negative index means that no "bar hidden" event exists, so the comparison yields true
    // exactly when the bar was left visible.
    QCOMPARE(p.view.events.lastIndexOf(QStringLiteral("bar hidden")) < 0, barShownAtEnd);
    QCOMPARE(bool(p.ctx.tunnel.shared.tunnelUp), tunnelFlagAfter);
    QCOMPARE(pingAnswered(p.ctx.tunnel.shared), heartbeatAfter);
    QCOMPARE(p.view.events.contains(QStringLiteral("log view refilled")), logViewRefilled);
    QVERIFY(!p.timer.isActive());

    const QStringList logged = p.f.appLogRecords();
    // The sizes are compared first, since a failed QCOMPARE leaves the test and so keeps the loop
    // below within both lists. The records are compared by their beginning only, because details
    // may follow the expected text.
    QCOMPARE(logged.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        QVERIFY2(logged[i].startsWith(records[i]), qPrintable(logged[i]));

    // The path tests come before any process is touched.
    if (scenario == QLatin1String("no executable") || scenario == QLatin1String("no configuration"))
        QVERIFY(p.f.platform.calls().empty());
}

void TestConnectProgress::startBesideAProxy_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<QString>("failure"); // at the 51st tick, OpenVPN never having run
    QTest::newRow("a TCP profile goes through the proxy")
        << QByteArray("client\nproto tcp-client\nremote 203.0.113.7 443\n") << true
        << QString::fromUtf8("连接失败");
    // The same proxy is set in both rows; only the profile's protocol differs. The UDP row expects
    // a longer message that tells the user to ask for a TCP connection.
    QTest::newRow("a UDP profile cannot, and its failure says so")
        << QByteArray("client\nproto udp\nremote 203.0.113.7 1194\n") << false
        << QString::fromUtf8("连接失败：此连接使用 UDP，无法通过代理服务器；请向管理员索取 TCP 连接");
}

void TestConnectProgress::startBesideAProxy() {
    QFETCH(QByteArray, config);
    QFETCH(bool, throughProxy);
    QFETCH(QString, failure);
    ProgressFixture p;
    p.f.makeOpenVpnRoot(true, true, config);
    // A proxy needs both parts here: the server address, and a login file whose path ends up
    // quoted among OpenVPN's parameters.
    p.ctx.session.proxy->server = ProxyServer{QStringLiteral("127.0.0.5"), 3128};
    p.f.write(QStringLiteral("vpn/config/http-proxy-auth.txt"), "u\np\n");
    p.ctx.session.proxyLoginFile.path = p.f.path(QStringLiteral("vpn/config/http-proxy-auth.txt"));
    // OpenVPN never comes to run, so both rows reach the failure at tick 51, where the message for
    // the user is chosen.
    p.f.platform.startedProgramsRun = false;

    runConnect(p.ctx, p.view);
    p.tickUntilStopped();

    const auto starts = p.f.platform.callsOf("startOwned");
    // Checked before front() is used, which needs at least one call. Argument 1 is the parameter
    // text, after the program at 0.
    QCOMPARE(starts.size(), size_t{1});
    const QString parameters = QString::fromStdString(starts.front().arguments.at(1));
    const QString proxyOptions =
        QStringLiteral("--http-proxy 127.0.0.5 3128 \"%1\" basic").arg(p.ctx.session.proxyLoginFile.path);
    QCOMPARE(parameters.contains(proxyOptions), throughProxy);
    // The line above looks for the complete option with address, port and login file. This one
    // makes sure that a UDP start carries no --http-proxy option in any other form either.
    QCOMPARE(parameters.contains(QStringLiteral("--http-proxy")), throughProxy);
    QCOMPARE(p.view.lastMessage(), failure);
    const QString logged = p.f.appLogRecords().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(throughProxy ? QStringLiteral("connect_vpn through the proxy 127.0.0.5:3128")
                                          : QStringLiteral("which cannot pass the proxy 127.0.0.5:3128")),
             qPrintable(logged));
}

void TestConnectProgress::startThatVerifiesUp() {
    ProgressFixture p;
    p.ctx.paths.chinese = false;
    p.f.makeOpenVpnRoot(true, true);
    p.hooks.onStart = [&p](const std::string&) {
        p.f.write(QStringLiteral("openvpn.log"), successLogWhileUp(), true);
    };

    runConnect(p.ctx, p.view);
    QVERIFY(p.timer.isActive());
    // The interval comes from the fixture's shortened timings.
    QCOMPARE(p.timer.interval(), 1);
    // A single tick is enough, because the log already holds the success line when that tick looks
    // at it; the verification finishes within the same tick.
    QCOMPARE(p.tickUntilStopped(), 1); // OpenVPN runs at the first tick

    QVERIFY(p.ctx.tunnel.shared.tunnelUp);
    QVERIFY(pingAnswered(p.ctx.tunnel.shared));
    // Taking everything from "bar 99" to the end checks the order and also that nothing follows:
    // the indicator changes first, the log view is refilled next, and the bar disappears last.
    QCOMPARE(p.view.events.mid(p.view.events.indexOf(QStringLiteral("bar 99"))),
             (QStringList{QStringLiteral("bar 99"), QStringLiteral("indicator up"),
                          QStringLiteral("log view refilled"), QStringLiteral("bar hidden")}));
    QCOMPARE(p.view.events.at(2), QStringLiteral("message Connecting, please wait......"));
    QCOMPARE(p.f.appLogRecords(), QStringList{});
}

// OpenVPN runs with administrator rights: an installation whose program, a folder above it or whose
// configuration folder others may change is not started, the old tunnel is not touched, and the log
// names what was refused.
void TestConnectProgress::untrustedInstallationIsNotStarted_data() {
    // Each row opens one path to other users while the rest of the tree stays closed, so every one
    // of the three must be enough for a refusal by itself.
    QTest::addColumn<QString>("opened"); // relative to the install root
    QTest::newRow("the program") << QStringLiteral("vpn/bin/") + image("openvpn");
    QTest::newRow("the OpenVPN root") << QStringLiteral("vpn");
    QTest::newRow("the configuration folder") << QStringLiteral("vpn/config");
}

void TestConnectProgress::untrustedInstallationIsNotStarted() {
    QFETCH(QString, opened);
    ProgressFixture p;
    p.ctx.paths.chinese = false;
    p.f.makeOpenVpnRoot(true, true);
    // Set after the tree is built, so the installation is complete and its permissions are the
    // only reason left to refuse it.
    p.f.platform.pathsOthersMayChange = {p.f.path(opened).toStdString()};

    runConnect(p.ctx, p.view);
    // The refusal comes before the timer starts and before any program is started, so no tick is
    // needed to see the result.
    QVERIFY(!p.timer.isActive());
    QVERIFY(p.f.platform.callsOf("startOwned").empty());
    QVERIFY2(p.view.lastMessage().startsWith(QStringLiteral("The program's folder can be changed by users")),
             qPrintable(p.view.lastMessage()));
    QCOMPARE(p.view.events.last(), QStringLiteral("bar hidden"));
    const QStringList logged = p.f.appLogRecords();
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged[0].startsWith(QStringLiteral("ERROR - OpenVPN refused : ") + p.f.path(opened)),
             qPrintable(logged[0]));
}

void TestConnectProgress::verificationSucceedsAtTheSeventhCheck() {
    ProgressFixture p;
    p.f.makeOpenVpnRoot(true, true);
    // A log that is not UTF-8 goes through the legacy decoding at each check; the seventh sees success.
    p.hooks.onStart = [&p](const std::string&) {
        // The byte E9 followed by a newline is not valid UTF-8, which forces each check through
        // the decode hook. The hook ignores these bytes and returns its own text.
        p.f.write(QStringLiteral("openvpn.log"), "Jos\xe9\n");
    };
    int decodes = 0;
    p.hooks.decode = [&decodes](const std::string&) {
        // Counted before the comparison, so the first check sees 1. Checks 1 to 6 get a log
        // without the completion line, and check 7 gets one with it.
        ++decodes;
        return platform::Result<std::string>::success(
            decodes < 7 ? "starting\nstill starting\n"
                        : "x\n2026-12-14 05:56:53 Initialization Sequence Completed\n");
    };
    runConnect(p.ctx, p.view);
    p.tickUntilStopped();
    // Exactly seven: the last permitted check still counts as a success, and no check follows it.
    QCOMPARE(decodes, 7);
    QVERIFY(p.ctx.tunnel.shared.tunnelUp);
    QVERIFY(p.view.events.contains(QStringLiteral("indicator up")));
    QVERIFY(!p.f.appLogRecords().contains(QStringLiteral("WARNING - checkvpnlog_isconnect timeout")));
}

void TestConnectProgress::earlierRunsSuccessDoesNotCount() {
    ProgressFixture p;
    p.f.makeOpenVpnRoot(true, true);
    // The complete success log is in place before runConnect, as if left by an earlier run. The
    // start then adds only a TLS failure, so a verification that looked at the old lines would
    // wrongly report the tunnel as up.
    p.f.write(QStringLiteral("openvpn.log"),
              tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-success.log")));
    p.hooks.onStart = [&p](const std::string&) {
        p.f.write(QStringLiteral("openvpn.log"),
                  "2026-12-14 06:00:00 OpenVPN 2.6.14\n2026-12-14 06:00:00 TLS Error: TLS handshake failed\n",
                  true);
    };
    runConnect(p.ctx, p.view);
    p.tickUntilStopped();
    QVERIFY(!p.ctx.tunnel.shared.tunnelUp);
    QCOMPARE(p.view.lastMessage(), QStringLiteral("离线状态"));
}

void TestConnectProgress::timerDrivesTheTicks() {
    ProgressFixture p;
    p.f.makeOpenVpnRoot(true, true);
    p.f.platform.startedProgramsRun = false;
    // Here the real timer calls the tick, unlike in the tests that use tickUntilStopped. The
    // connection belongs to the timer, a member of p, so it ends together with the objects the
    // lambda refers to.
    QObject::connect(&p.timer, &QTimer::timeout, [&p] { runConnectProgressTick(p.ctx, p.view); });
    runConnect(p.ctx, p.view);
    // Runs the event loop while waiting, which is what lets the timer fire at all.
    QTRY_VERIFY(!p.timer.isActive());
    QCOMPARE(p.ctx.tunnel.connectProgressTicks, 51);
    QCOMPARE(p.view.lastMessage(), QStringLiteral("连接失败"));

    // A new start counts from zero again.
    runConnect(p.ctx, p.view);
    // No event loop runs between the start and this line, so no tick can have raised the count
    // yet.
    QCOMPARE(p.ctx.tunnel.connectProgressTicks, 0);
    QVERIFY(p.timer.isActive());
    p.timer.stop();
}

void TestConnectProgress::stop_data() {
    QTest::addColumn<bool>("processGoes");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("flagsAfter"); // both start true
    QTest::addColumn<int>("foreign");     // other programs' OpenVPN processes
    QTest::newRow("OpenVPN goes") << true << false << "离线状态" << false << 0;
    QTest::newRow("OpenVPN goes, English") << true << true << "Disconnected" << false << 0;
    // When the process does not go, both flags stay true, since the tunnel must still count as up.
    QTest::newRow("OpenVPN stays: the stop gives up") << false << false << "断开连接失败" << true << 0;
    QTest::newRow("OpenVPN stays, English") << false << true << "Disconnection Failed" << true << 0;
    // Another program's OpenVPN is neither ended nor waited for.
    QTest::newRow("ours goes, another's stays") << true << true << "Disconnected" << false << 2;
}

void TestConnectProgress::stop() {
    QFETCH(bool, processGoes);
    QFETCH(bool, english);
    QFETCH(QString, message);
    QFETCH(bool, flagsAfter);
    QFETCH(int, foreign);
    ProgressFixture p;
    p.ctx.paths.chinese = !english;
    p.ctx.tunnel.shared.tunnelUp = true;
    setPingAnswered(p.ctx.tunnel.shared, true);
    const std::string openvpn = platform::imageName("openvpn");
    // The foreign processes are placed first, under the same image name as ours. Our own is then
    // started through the fake, so the name alone cannot tell them apart.
    p.f.platform.setRunning(std::vector<std::string>(size_t(foreign), openvpn));
    p.ctx.tunnel.openVpn =
        p.f.platform.startOwned(openvpn, "", p.f.dir.path().toStdString(), platform::WindowMode::Hidden);
    // Set after the start: it decides whether ending our process removes it from the fake's list.
    p.f.platform.endRemovesProcesses = processGoes;

    runDisconnect(p.ctx, p.view);

    QCOMPARE(p.view.lastMessage(), message);
    QCOMPARE(bool(p.ctx.tunnel.shared.tunnelUp), flagsAfter);
    QCOMPARE(pingAnswered(p.ctx.tunnel.shared), flagsAfter);
    const QString waiting = english ? QStringLiteral("message Disconnecting, please wait......")
                                    : QStringLiteral("message 断开连接中......");
    QCOMPARE(p.view.events.first(), waiting);
    if (processGoes) {
        // The whole list is compared, so a successful stop shows exactly these three events. The
        // space at the end of each success message is part of the text.
        QCOMPARE(p.view.events, (QStringList{waiting,
                                             english ? QStringLiteral("message Successful Disconnection ")
                                                     : QStringLiteral("message 断开连接成功 "),
                                             QStringLiteral("indicator down")}));
    } else {
        QVERIFY(p.view.events.count(waiting) >= 1);
        QVERIFY(!p.view.events.contains(QStringLiteral("indicator down")));
    }
    // The end is asked for once, whether the process goes or stays.
    QCOMPARE(p.f.platform.callsOf("endOwned").size(), size_t(1));
    const auto left =
        std::count(p.f.platform.runningProcesses.begin(), p.f.platform.runningProcesses.end(), openvpn);
    // With two foreign processes and ours gone, 2 must remain; with none foreign and ours staying,
    // 1.
    QCOMPARE(int(left), foreign + (processGoes ? 0 : 1));
}

void TestConnectProgress::stopLeavesARunningTickAlone() {
    ProgressFixture p;
    p.f.makeOpenVpnRoot(true, true);
    p.f.platform.startedProgramsRun = false;
    runConnect(p.ctx, p.view);
    // The stop comes while the start is still waiting for OpenVPN. It neither stops the timer nor
    // uses up ticks, so the start runs its full 51 and ends with its own failure message.
    runDisconnect(p.ctx, p.view);
    QVERIFY(p.timer.isActive());
    QCOMPARE(p.tickUntilStopped(), 51);
    QCOMPARE(p.view.lastMessage(), QStringLiteral("连接失败"));
}

// The guiless main creates a QCoreApplication, which gives QTimer its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestConnectProgress)
#include "test_connect_progress.moc"
