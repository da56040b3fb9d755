// Starting, finding and ending OpenVPN by image name, through the fake platform.

#include "openvpn.h"
#include "test_tunnel_fixture.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

QStringList names(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.append(QLatin1String(item));
    return out;
}

QString image(const char* base) {
    return QString::fromStdString(platform::imageName(base));
}

std::vector<std::string> imagesOf(const QStringList& bases) {
    std::vector<std::string> out;
    for (const QString& b : bases)
        out.push_back(platform::imageName(b.toStdString()));
    return out;
}

QStringList endedImages(const FakePlatform& fake) {
    QStringList out;
    for (const auto& call : fake.callsOf("endProcessesByImageName"))
        out.append(QString::fromStdString(call.arguments.at(0)));
    return out;
}

} // namespace

class TestOpenVpnControl : public QObject {
    Q_OBJECT
private slots:
    void doConnect_data();
    void doConnect();
    void doConnectCommandLineUsesForwardSlashesOnly();
    void doConnectPausesOnlyAfterAcceptedStart_data();
    void doConnectPausesOnlyAfterAcceptedStart();
    void doConnectReportsLogSizeJustBeforeStart_data();
    void doConnectReportsLogSizeJustBeforeStart();
    void doDisconnectIsTheKillStepAlone();
    void runAsAdminJoinsParameters();
    void mainCheckCountsExactMatches_data();
    void mainCheckCountsExactMatches();
    void mainCheckLogsFailedEnumeration();
    void killexeEndsOnlyWhatRuns();
};

void TestOpenVpnControl::doConnect_data() {
    QTest::addColumn<QStringList>("running"); // base names, one per process
    QTest::addColumn<bool>("executableThere");
    QTest::addColumn<int>("logSize"); // -1: no log
    QTest::addColumn<bool>("acceptStarts");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("ended"); // base names
    QTest::addColumn<bool>("startRequested");
    QTest::addColumn<bool>("logRemains");

    QTest::newRow("nothing running") << QStringList{} << true << -1 << true << true << QStringList{} << true
                                     << false;
    QTest::newRow("front end and two tunnels running")
        << names({"openvpn-gui", "openvpn", "openvpn", "bash"}) << true << -1 << true << true
        << names({"openvpn-gui", "openvpn"}) << true << false;
    QTest::newRow("log of exactly the limit stays")
        << QStringList{} << true << 100000 << true << true << QStringList{} << true << true;
    QTest::newRow("log one byte over the limit goes")
        << QStringList{} << true << 100001 << true << true << QStringList{} << true << false;
    QTest::newRow("missing executable: still kills and deletes, then false")
        << names({"openvpn"}) << false << 100001 << true << false << names({"openvpn"}) << false << false;
    QTest::newRow("refused start still gives true")
        << QStringList{} << true << 10 << false << true << QStringList{} << true << true;
}

void TestOpenVpnControl::doConnect() {
    QFETCH(QStringList, running);
    QFETCH(bool, executableThere);
    QFETCH(int, logSize);
    QFETCH(bool, acceptStarts);
    QFETCH(bool, result);
    QFETCH(QStringList, ended);
    QFETCH(bool, startRequested);
    QFETCH(bool, logRemains);

    TunnelFixture f;
    f.platform.setRunning(imagesOf(running));
    f.platform.acceptElevatedStarts = acceptStarts;
    const QString root = f.makeOpenVpnRoot(executableThere, true);
    if (logSize >= 0)
        f.write(QStringLiteral("openvpn.log"), QByteArray(logSize, 'x'));

    QCOMPARE(OpenVPN::DoConnect(f.ctx, root), result);

    QStringList expectedEnded;
    for (const QString& b : ended)
        expectedEnded.append(image(b.toLatin1().constData()));
    QCOMPARE(endedImages(f.platform), expectedEnded);
    QCOMPARE(f.platform.callsOf("startElevated").size(), startRequested ? size_t(1) : size_t(0));
    if (logSize >= 0)
        QCOMPARE(QFileInfo::exists(f.path(QStringLiteral("openvpn.log"))), logRemains);
}

void TestOpenVpnControl::doConnectCommandLineUsesForwardSlashesOnly() {
    TunnelFixture f;
    f.makeOpenVpnRoot(true, true);
    // The same root as the folder dialog on Windows would hand it over.
    const QString root = f.dir.path() + QStringLiteral("\\vpn");

    QVERIFY(OpenVPN::DoConnect(f.ctx, root));

    const auto starts = f.platform.callsOf("startElevated");
    QCOMPARE(starts.size(), size_t(1));
    const QString base = f.dir.path();
    QCOMPARE(QString::fromStdString(starts[0].arguments[0]),
             base + QStringLiteral("/vpn/bin/") + image("openvpn"));
    QCOMPARE(
        QString::fromStdString(starts[0].arguments[1]),
        QStringLiteral("--log-append \"%1/openvpn.log\" --config \"%1/vpn/config/client.ovpn\"").arg(base));
    QCOMPARE(starts[0].arguments[2], std::string("hidden"));
    QVERIFY(!QString::fromStdString(starts[0].arguments[1]).contains(QLatin1Char('\\')));
}

void TestOpenVpnControl::doConnectPausesOnlyAfterAcceptedStart_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted: kill-step pause and start pause") << true;
    QTest::newRow("refused: kill-step pause only") << false;
}

void TestOpenVpnControl::doConnectPausesOnlyAfterAcceptedStart() {
    QFETCH(bool, accepted);
    TunnelFixture f;
    f.platform.acceptElevatedStarts = accepted;
    f.ctx.timings.afterKillStep = std::chrono::milliseconds(100);
    // Long enough that a wrongly taken pause cannot hide in scheduling noise.
    f.ctx.timings.afterElevatedStart = std::chrono::milliseconds(accepted ? 200 : 3000);
    const QString root = f.makeOpenVpnRoot(true, true);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(OpenVPN::DoConnect(f.ctx, root));
    const qint64 elapsed = clock.elapsed();
    if (accepted)
        QVERIFY2(elapsed >= 300, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed >= 100 && elapsed < 1500, qPrintable(QString::number(elapsed)));
}

void TestOpenVpnControl::doConnectReportsLogSizeJustBeforeStart_data() {
    QTest::addColumn<int>("logSize");
    QTest::addColumn<qint64>("sizeAtStart");
    QTest::newRow("no log") << -1 << qint64(0);
    QTest::newRow("earlier runs kept") << 5000 << qint64(5000);
    QTest::newRow("oversized log deleted first") << 100001 << qint64(0);
}

void TestOpenVpnControl::doConnectReportsLogSizeJustBeforeStart() {
    QFETCH(int, logSize);
    QFETCH(qint64, sizeAtStart);
    TunnelFixture f;
    const QString root = f.makeOpenVpnRoot(true, true);
    if (logSize >= 0)
        f.write(QStringLiteral("openvpn.log"), QByteArray(logSize, 'x'));
    qint64 size = -1;
    QVERIFY(OpenVPN::DoConnect(f.ctx, root, &size));
    QCOMPARE(size, sizeAtStart);
}

void TestOpenVpnControl::doDisconnectIsTheKillStepAlone() {
    TunnelFixture f;
    f.platform.setRunning(imagesOf(names({"openvpn", "openvpn-gui", "ping"})));
    OpenVPN::DoDisconnect(f.ctx);
    QCOMPARE(endedImages(f.platform), (QStringList{image("openvpn-gui"), image("openvpn")}));
    QVERIFY(f.platform.callsOf("startElevated").empty());

    f.platform.clearCalls();
    OpenVPN::DoDisconnect(f.ctx);
    QVERIFY(endedImages(f.platform).isEmpty()); // nothing left to end
}

void TestOpenVpnControl::runAsAdminJoinsParameters() {
    TunnelFixture f;
    OpenVPN::RunAsAdmin(f.ctx, {QStringLiteral("prog"), QStringLiteral("-a"), QStringLiteral("\"b c\"")},
                        true);
    OpenVPN::RunAsAdmin(f.ctx, {QStringLiteral("alone")});
    const auto starts = f.platform.callsOf("startElevated");
    QCOMPARE(starts.size(), size_t(2));
    QCOMPARE(starts[0].arguments, (std::vector<std::string>{"prog", "-a \"b c\"", "shown"}));
    QCOMPARE(starts[1].arguments, (std::vector<std::string>{"alone", "", "hidden"}));
}

void TestOpenVpnControl::mainCheckCountsExactMatches_data() {
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<bool>("countFlag");
    QTest::addColumn<bool>("expected");
    const QString me = QStringLiteral("PellucorViewer.exe");
    QTest::newRow("none") << QStringList{} << false << false;
    QTest::newRow("one") << QStringList{me} << false << true;
    QTest::newRow("letter case differs")
        << QStringList{QStringLiteral("pellucorviewer.exe")} << false << false;
    QTest::newRow("prefix only") << QStringList{QStringLiteral("PellucorViewer.exe.bak")} << false << false;
    QTest::newRow("counting: this instance alone") << QStringList{me} << true << false;
    QTest::newRow("counting: another instance") << QStringList{me, me} << true << true;
}

void TestOpenVpnControl::mainCheckCountsExactMatches() {
    QFETCH(QStringList, running);
    QFETCH(bool, countFlag);
    QFETCH(bool, expected);
    TunnelFixture f;
    std::vector<std::string> names;
    for (const QString& r : running)
        names.push_back(r.toStdString());
    f.platform.setRunning(names);
    QCOMPARE(check_exsit(f.ctx, QStringLiteral("PellucorViewer.exe"), countFlag), expected);
    QCOMPARE(f.platform.callsOf("processImageNames").size(), size_t(1));
}

void TestOpenVpnControl::mainCheckLogsFailedEnumeration() {
    TunnelFixture f;
    f.platform.enumerationFails = true;
    QVERIFY(!check_exsit(f.ctx, image("openvpn")));
    QCOMPARE(f.appLogRecords(),
             QStringList{QStringLiteral("ERROR - check_exsit %1  enumeration failed").arg(image("openvpn"))});
}

void TestOpenVpnControl::killexeEndsOnlyWhatRuns() {
    TunnelFixture f;
    killexe(f.ctx, image("ping"));
    QVERIFY(endedImages(f.platform).isEmpty());

    f.platform.setRunning(imagesOf(names({"ping", "ping"})));
    killexe(f.ctx, image("ping"));
    QCOMPARE(endedImages(f.platform), QStringList{image("ping")});
}

QTEST_GUILESS_MAIN(TestOpenVpnControl)
#include "test_openvpn_control.moc"
