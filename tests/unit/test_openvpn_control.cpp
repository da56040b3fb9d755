// Starting, watching and ending the OpenVPN this program starts, through the fake platform: only
// the process it started is ever ended.

#include "forwarding_platform.h"
#include "openvpn.h"
#include "openvpn_own_options.h"
#include "platform_util.h"
#include "test_tunnel_fixture.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tunnel;

// Drives startTunnel, stopTunnel and openVpnRunning against a fake platform that records every
// call and keeps a list of running images. A test usually builds a TunnelFixture, seeds that list
// with other programs' processes, acts, and then compares the recorded "startOwned" and "endOwned"
// calls and the list that is left. Other programs' processes can carry the same image name as
// ours, so the checks count entries instead of asking whether a name is present. Where a tunnel is
// started only as setup, clearCalls drops its calls before the step under test. TunnelStart is
// declared to the meta type system so that it can be a column of test data.
Q_DECLARE_METATYPE(tunnel::TunnelStart)

namespace {

QStringList names(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.append(QLatin1String(item));
    return out;
}

// Expected names go through the same platform::imageName as the seeded list, so no test spells out
// a platform's file name itself.
QString image(const char* base) {
    return QString::fromStdString(platform::imageName(base));
}

std::vector<std::string> imagesOf(const QStringList& bases) {
    std::vector<std::string> out;
    for (const QString& b : bases)
        out.push_back(platform::imageName(b.toStdString()));
    return out;
}

// Order and repeats are kept, so comparing with a one-element list also proves that the process
// was ended once and nothing else was.
QStringList endedImages(const FakePlatform& fake) {
    QStringList out;
    for (const auto& call : fake.callsOf("endOwned"))
        out.append(QString::fromStdString(call.arguments.at(0)));
    return out;
}

// Counts entries because our process and a foreign one can share an image name. The cast gives
// QCOMPARE the same type on both sides.
int countRunning(const FakePlatform& fake, const char* base) {
    const std::string name = platform::imageName(base);
    return int(std::count(fake.runningProcesses.begin(), fake.runningProcesses.end(), name));
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds each slot from the one with
// the same name plus "_data", so the two must be renamed together.
class TestOpenVpnControl : public QObject {
    Q_OBJECT
private slots:
    void doConnect_data();
    void doConnect();
    void doConnectCommandLineUsesForwardSlashesOnly();
    void ownFiltersComeBeforeTheConfiguration_data();
    void ownFiltersComeBeforeTheConfiguration();
    void doConnectNamesTheSystemsOwnWindowsFolder();
    void doConnectPausesOnlyAfterAcceptedStart_data();
    void doConnectPausesOnlyAfterAcceptedStart();
    void doConnectReportsLogSizeJustBeforeStart_data();
    void doConnectReportsLogSizeJustBeforeStart();
    void doDisconnectIsTheKillStepAlone();
    void tunnelRunsWhileTheStartedProcessRuns();
    void droppingTheContextEndsTheTunnel();
};

// The values of a row are streamed in the order of the addColumn calls and with exactly those
// types; a new column needs a value at the same place in each row.
void TestOpenVpnControl::doConnect_data() {
    QTest::addColumn<QStringList>("foreign"); // base names of processes other programs started
    QTest::addColumn<bool>("ownRuns");        // a tunnel this program started runs
    QTest::addColumn<bool>("executableThere");
    QTest::addColumn<int>("logSize"); // -1: no log
    QTest::addColumn<bool>("acceptStarts");
    QTest::addColumn<TunnelStart>("result");
    QTest::addColumn<bool>("ownEnded");
    QTest::addColumn<bool>("startRequested");
    QTest::addColumn<bool>("logRemains");

    QTest::newRow("nothing running") << QStringList{} << false << true << -1 << true << TunnelStart::Started
                                     << false << true << false;
    QTest::newRow("our tunnel running: ended first")
        << QStringList{} << true << true << -1 << true << TunnelStart::Started << true << true << false;
    QTest::newRow("other programs' front end and tunnels are left alone")
        << names({"openvpn-gui", "openvpn", "openvpn", "bash"}) << false << true << -1 << true
        << TunnelStart::Started << false << true << false;
    QTest::newRow("ours among others: only ours ends")
        << names({"openvpn-gui", "openvpn"}) << true << true << -1 << true << TunnelStart::Started << true
        << true << false;
    // This row and the next pin the limit from both sides: 100000 bytes stay, 100001 are rotated.
    QTest::newRow("log of exactly the limit stays")
        << QStringList{} << false << true << 100000 << true << TunnelStart::Started << false << true << true;
    QTest::newRow("log one byte over the limit is rotated")
        << QStringList{} << false << true << 100001 << true << TunnelStart::Started << false << true << false;
    // Fixes the order of the steps: the old tunnel is ended and the log rotated before the missing
    // executable is noticed, so no start is requested.
    QTest::newRow("missing executable: still ends ours and rotates, then missing")
        << QStringList{} << true << false << 100001 << true << TunnelStart::ExecutableMissing << true << false
        << false;
    // The request does reach the platform, so startRequested is true although nothing runs
    // afterwards.
    QTest::newRow("refused start: said so")
        << QStringList{} << false << true << 10 << false << TunnelStart::Refused << false << true << true;
}

void TestOpenVpnControl::doConnect() {
    QFETCH(QStringList, foreign);
    QFETCH(bool, ownRuns);
    QFETCH(bool, executableThere);
    QFETCH(int, logSize);
    QFETCH(bool, acceptStarts);
    QFETCH(TunnelStart, result);
    QFETCH(bool, ownEnded);
    QFETCH(bool, startRequested);
    QFETCH(bool, logRemains);

    TunnelFixture f;
    // setRunning replaces the whole list, so the foreign processes must be in place before our own
    // tunnel is started and added to it.
    f.platform.setRunning(imagesOf(foreign));
    const QString root = f.makeOpenVpnRoot(true, true);
    if (ownRuns) {
        // The earlier tunnel is made by startTunnel itself, so the context holds it as its own; an
        // entry put in by setRunning would count as foreign.
        QCOMPARE(tunnel::startTunnel(f.ctx, root), TunnelStart::Started);
        f.platform.clearCalls();
    }
    // Removed only now, because the setup start above needs the executable.
    if (!executableThere)
        QVERIFY(QFile::remove(f.path(QStringLiteral("vpn/bin/") + image("openvpn"))));
    // Set after the setup start, which would otherwise be refused too.
    f.platform.acceptStarts = acceptStarts;
    // Written after the setup start, which would already have rotated an oversized log.
    if (logSize >= 0)
        f.write(QStringLiteral("openvpn.log"), QByteArray(logSize, 'x'));

    QCOMPARE(tunnel::startTunnel(f.ctx, root), result);

    QCOMPARE(endedImages(f.platform), ownEnded ? QStringList{image("openvpn")} : QStringList{});
    QCOMPARE(f.platform.callsOf("startOwned").size(), startRequested ? size_t(1) : size_t(0));
    // Holds for the new tunnel only: with a missing executable the old one has been ended and
    // nothing replaces it, so the result is false.
    QCOMPARE(tunnel::openVpnRunning(f.ctx.tunnel), startRequested && acceptStarts);
    // What other programs started still runs.
    QCOMPARE(countRunning(f.platform, "openvpn-gui"), int(foreign.count(QStringLiteral("openvpn-gui"))));
    // With one foreign openvpn and an earlier tunnel of ours, 2 are expected: the foreign one and
    // the new one. An old tunnel left running would make it 3.
    QCOMPARE(countRunning(f.platform, "openvpn"),
             int(foreign.count(QStringLiteral("openvpn"))) + (tunnel::openVpnRunning(f.ctx.tunnel) ? 1 : 0));
    if (logSize >= 0) {
        // QFileInfo reports size 0 for a file that does not exist, so 0 stands for "nothing
        // rotated" in the next check.
        QCOMPARE(QFileInfo::exists(f.path(QStringLiteral("openvpn.log"))), logRemains);
        // An oversized log is moved aside whole, not lost.
        QCOMPARE(QFileInfo(f.path(QStringLiteral("openvpn.log.1"))).size(), logRemains ? 0 : qint64(logSize));
    }
}

// The mixed root, a base with slashes followed by "\vpn", must come out as "/vpn" in the command
// line on each platform, including those where a backslash is an ordinary character in a file
// name.
void TestOpenVpnControl::doConnectCommandLineUsesForwardSlashesOnly() {
    TunnelFixture f;
    f.makeOpenVpnRoot(true, true);
    // The same root as the folder dialog on Windows would hand it over.
    const QString root = f.dir.path() + QStringLiteral("\\vpn");

    // The start does not depend on the folder the program was started from.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(tunnel::startTunnel(f.ctx, root), TunnelStart::Started);

    const auto starts = f.platform.callsOf("startOwned");
    QCOMPARE(starts.size(), size_t(1));
    const QString base = f.dir.path();
    // The program and its working folder (the install root) in the system's own form; the files
    // OpenVPN is told about with forward slashes.
    QCOMPARE(QString::fromStdString(starts[0].arguments[0]),
             QDir::toNativeSeparators(base + QStringLiteral("/vpn/bin/") + image("openvpn")));
    // The two-argument arg() fills both places in one pass, so a percent sign in the base path is
    // not taken for a placeholder. The comparison covers the whole line, so it also shows that no
    // --win-sys is added in this setup.
    QCOMPARE(QString::fromStdString(starts[0].arguments[1]),
             QStringLiteral("--log-append \"%1/openvpn.log\" %2 --config \"%1/vpn/config/client.ovpn\"")
                 .arg(base, own_options::leadingOptions(false)));
    QCOMPARE(QString::fromStdString(starts[0].arguments[2]), QDir::toNativeSeparators(base));
    QCOMPARE(starts[0].arguments[3], std::string("hidden"));
    QVERIFY(!QString::fromStdString(starts[0].arguments[1]).contains(QLatin1Char('\\')));
}

namespace {

QStringList texts(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* text : list)
        result << QString::fromLatin1(text);
    return result;
}

} // namespace

void TestOpenVpnControl::ownFiltersComeBeforeTheConfiguration_data() {
    QTest::addColumn<bool>("fullTunnel");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("passed");
    const QStringList always = texts({"verb", "mute", "route-method", "inactive", "ping-exit", "tun-mtu"});
    const QStringList routesAndNames =
        texts({"redirect-gateway", "redirect-private", "route 0", "route 128.0.0.0 128.0.0.0",
               "route-ipv6 ::/", "dhcp-option", "dns", "block-outside-dns", "register-dns"});
    QTest::newRow("device networks only") << false << (always + routesAndNames) << QStringList();
    QTest::newRow("full tunnel") << true << always << routesAndNames;
}

// OpenVPN takes the first pull filter that matches: each of the program's own comes before the
// served configuration, as one argument after "--pull-filter ignore", and a full tunnel lets the
// default route and the name service through.
void TestOpenVpnControl::ownFiltersComeBeforeTheConfiguration() {
    QFETCH(bool, fullTunnel);
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, passed);
    TunnelFixture f;
    f.ctx.deployment.fullTunnel = fullTunnel;
    const QString root = f.makeOpenVpnRoot(true, true);
    QCOMPARE(tunnel::startTunnel(f.ctx, root), TunnelStart::Started);
    const auto starts = f.platform.callsOf("startOwned");
    QCOMPARE(starts.size(), size_t(1));
    // Splitting as a program would see it shows that a filter with blanks, such as "route 0",
    // arrives as one argument.
    const std::vector<std::string> argv = platform::util::splitCommandLine(starts[0].arguments[1]);
    QStringList args;
    for (const std::string& arg : argv)
        args << QString::fromStdString(arg);
    const int config = args.indexOf(QStringLiteral("--config"));
    // --config and its path are the last two arguments, so every filter has to stand before them.
    QCOMPARE(config, args.size() - 2);
    QCOMPARE(args.at(0), QStringLiteral("--log-append"));
    QStringList filters;
    // Arguments 0 and 1 are --log-append and its path; from 2 on each filter takes three. With two
    // filters --config is at 8 and i takes 2 and 5. Since --config is followed by one more
    // argument, i + 2 stays inside the list even when the count is off.
    for (int i = 2; i < config; i += 3) {
        QCOMPARE(args.at(i), QStringLiteral("--pull-filter"));
        QCOMPARE(args.at(i + 1), QStringLiteral("ignore"));
        filters << args.at(i + 2);
    }
    // A stray argument between the filters and --config would leave a remainder; with two filters
    // (8 - 2) % 3 is 0.
    QCOMPARE((config - 2) % 3, 0);
    for (const QString& push : ignored)
        QVERIFY2(filters.contains(push), qPrintable(push));
    for (const QString& push : passed)
        QVERIFY2(!filters.contains(push), qPrintable(push));
    // The server's keepalive and the device networks' routes stay.
    for (const QString& pushed :
         texts({"ping 10", "ping-restart 60", "route 192.168.10.0 255.255.255.0", "route-gateway 10.8.0.1",
                "route-ipv6 fd00:1::/64", "ifconfig 10.8.0.6 10.8.0.5"}))
        for (const QString& filter : filters)
            QVERIFY2(!pushed.startsWith(filter), qPrintable(filter + QStringLiteral(" drops ") + pushed));
}

// OpenVPN for Windows would run netsh.exe, route.exe and ipconfig.exe from the folder its
// environment names; it is told the system's own, after the files it is given.
void TestOpenVpnControl::doConnectNamesTheSystemsOwnWindowsFolder() {
    TunnelFixture f;
    const QString root = f.makeOpenVpnRoot(true, true);
    // The blank in the folder name makes the check below prove that the path is quoted.
    f.platform.windowsFolder = "C:\\Windows Folder";
    QCOMPARE(tunnel::startTunnel(f.ctx, root), TunnelStart::Started);
    const auto starts = f.platform.callsOf("startOwned");
    QCOMPARE(starts.size(), size_t(1));
    const QString parameters = QString::fromStdString(starts[0].arguments[1]);
    QVERIFY2(parameters.startsWith(QStringLiteral("--log-append \"")), qPrintable(parameters));
    QVERIFY2(
        parameters.endsWith(QStringLiteral("/vpn/config/client.ovpn\" --win-sys \"C:\\Windows Folder\"")),
        qPrintable(parameters));
}

void TestOpenVpnControl::doConnectPausesOnlyAfterAcceptedStart_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted: kill-step pause and start pause") << true;
    QTest::newRow("refused: kill-step pause only") << false;
}

// Measures real time. Accepted, both pauses add up to at least 100 + 200 = 300 ms; refused, only
// the first 100 ms may pass, and the 1500 ms bound lies well below the 3000 ms pause that must be
// skipped. The first pause is expected although no tunnel of ours runs yet.
void TestOpenVpnControl::doConnectPausesOnlyAfterAcceptedStart() {
    QFETCH(bool, accepted);
    TunnelFixture f;
    f.platform.acceptStarts = accepted;
    f.ctx.timings.beforeOpenVpnStart = std::chrono::milliseconds(100);
    // Long enough that a wrongly taken pause cannot hide in scheduling noise.
    f.ctx.timings.afterElevatedStart = std::chrono::milliseconds(accepted ? 200 : 3000);
    // The files are made before the clock starts, so that work does not count towards the measured
    // time.
    const QString root = f.makeOpenVpnRoot(true, true);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(tunnel::startTunnel(f.ctx, root), accepted ? TunnelStart::Started : TunnelStart::Refused);
    const qint64 elapsed = clock.elapsed();
    if (accepted)
        QVERIFY2(elapsed >= 300, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed >= 100 && elapsed < 1500, qPrintable(QString::number(elapsed)));

    // A refused start is explained in the log with the system's code and text; an accepted one is not.
    const QString executable = tunnel::startCommand(f.ctx.installRoot, root).executable;
    const QStringList expected =
        accepted ? QStringList{}
                 : QStringList{QStringLiteral("ERROR - Cannot start %1: error 740: The requested operation "
                                              "requires elevation")
                                   .arg(executable)};
    QCOMPARE(f.appLogRecords(), expected);
    QCOMPARE(f.ctx.tunnel.lastStartFailure.code, accepted ? 0L : 740L);
}

void TestOpenVpnControl::doConnectReportsLogSizeJustBeforeStart_data() {
    QTest::addColumn<int>("logSize");
    QTest::addColumn<qint64>("sizeAtStart");
    QTest::newRow("no log") << -1 << qint64(0);
    QTest::newRow("earlier runs kept") << 5000 << qint64(5000);
    QTest::newRow("oversized log rotated first") << 100001 << qint64(0);
}

void TestOpenVpnControl::doConnectReportsLogSizeJustBeforeStart() {
    QFETCH(int, logSize);
    QFETCH(qint64, sizeAtStart);
    TunnelFixture f;
    const QString root = f.makeOpenVpnRoot(true, true);
    if (logSize >= 0)
        f.write(QStringLiteral("openvpn.log"), QByteArray(logSize, 'x'));
    // Starts at -1 so that a start which never writes the size fails even in the "no log" row,
    // where 0 is expected.
    qint64 size = -1;
    QCOMPARE(tunnel::startTunnel(f.ctx, root, &size), TunnelStart::Started);
    // With a log that is appended to, this size is where the new run's output begins; after a
    // rotation that is 0.
    QCOMPARE(size, sizeAtStart);
}

void TestOpenVpnControl::doDisconnectIsTheKillStepAlone() {
    TunnelFixture f;
    f.platform.setRunning(imagesOf(names({"openvpn", "openvpn-gui", "ping"})));
    QCOMPARE(tunnel::startTunnel(f.ctx, f.makeOpenVpnRoot(true, true)), TunnelStart::Started);
    f.platform.clearCalls();

    tunnel::stopTunnel(f.ctx.tunnel, f.ctx.timings);
    QCOMPARE(endedImages(f.platform), QStringList{image("openvpn")});
    QVERIFY(f.platform.callsOf("startOwned").empty());
    QVERIFY(!tunnel::openVpnRunning(f.ctx.tunnel));
    // One foreign openvpn was seeded and our start made it two, so exactly one must remain.
    QCOMPARE(countRunning(f.platform, "openvpn"), 1);
    QCOMPARE(countRunning(f.platform, "openvpn-gui"), 1);
    QCOMPARE(countRunning(f.platform, "ping"), 1);

    // Stopping again is allowed and must not ask the platform to end anything, since the first
    // stop already gave up our process.
    f.platform.clearCalls();
    tunnel::stopTunnel(f.ctx.tunnel, f.ctx.timings);
    QVERIFY(endedImages(f.platform).isEmpty()); // nothing of ours left to end
}

void TestOpenVpnControl::tunnelRunsWhileTheStartedProcessRuns() {
    TunnelFixture f;
    QVERIFY(!tunnel::openVpnRunning(f.ctx.tunnel));
    f.platform.setRunning(imagesOf(names({"openvpn"}))); // another program's
    // A process with the right image name is not enough; only one started through this context
    // counts.
    QVERIFY(!tunnel::openVpnRunning(f.ctx.tunnel));
    QCOMPARE(tunnel::startTunnel(f.ctx, f.makeOpenVpnRoot(true, true)), TunnelStart::Started);
    QVERIFY(tunnel::openVpnRunning(f.ctx.tunnel));
    // Replacing the list removes our process without any stopTunnel, so openVpnRunning has to ask
    // the platform each time and cannot rely on the earlier start.
    f.platform.setRunning({}); // ours (and the other one) ended by themselves
    QVERIFY(!tunnel::openVpnRunning(f.ctx.tunnel));
}

// The fake is declared outside the block because it is inspected after the context is gone.
// Inside, locals are destroyed in reverse order: the context first, while the forwarding platform
// and the fixture's log it refers to still exist.
void TestOpenVpnControl::droppingTheContextEndsTheTunnel() {
    FakePlatform fake;
    {
        TunnelFixture f;
        ForwardingPlatform forwarding(fake);
        AppContext ctx(forwarding, f.log);
        ctx.installRoot = f.dir.path();
        ctx.timings = TunnelFixture::shrunkTimings();
        QCOMPARE(tunnel::startTunnel(ctx, f.makeOpenVpnRoot(true, true)), TunnelStart::Started);
        QCOMPARE(fake.runningProcesses, imagesOf(names({"openvpn"})));
    }
    QVERIFY(fake.runningProcesses.empty());
    // Nothing ran before the start, so the single "endOwned" call can only come from the context's
    // destruction.
    QCOMPARE(fake.callsOf("endOwned").size(), size_t(1));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOpenVpnControl)
#include "test_openvpn_control.moc"
