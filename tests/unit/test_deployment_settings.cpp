// Deployment settings: built-in values, the override file, the region choice and the trust
// settings a connection is verified against.

#include "deployment_settings.h"
#include "service_connection.h"
#include "service_harness.h"

#include <QDir>
#include <QtTest>

using service_test::ClientFixture;

// The loading tests write an override file into a fresh ClientFixture, load it and compare the
// result with the built-in settings, so they follow the built-in values without repeating most of
// them. The region and trust tests skip the file and set the regions directly. Only trust needs
// the demo data, which is made once before all tests.
class TestDeploymentSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInValues();
    void noFileKeepsBuiltIns();
    void overrides_data();
    void overrides();
    void unusableFile_data();
    void unusableFile();
    void regionChoice_data();
    void regionChoice();
    void trust_data();
    void trust();

private:
    QTemporaryDir m_data; // a demo data folder, for a real CA certificate
};

namespace {

// Has the PEM markers around its text, yet the trust row that uses it expects no usable anchor:
// the look of a certificate file must not be enough.
const char* kCertificatePem = "-----BEGIN CERTIFICATE-----\n"
                              "MIIBfjCCASOgAwIBAgIUZXhhbXBsZS1vbmx5LXRlc3QtYW5jaG9yMAoGCCqGSM49\n"
                              "-----END CERTIFICATE-----\n";

// Creates the Parameter folder first, since the file is written inside it. The fixture's install
// root is the folder that loadDeployment is then given.
void writeDeployment(const ClientFixture& f, const QByteArray& json) {
    QDir().mkpath(f.path(QStringLiteral("Parameter")));
    QVERIFY(service_test::writeFile(f.path(QStringLiteral("Parameter/deployment.json")), json));
}

} // namespace

void TestDeploymentSettings::initTestCase() {
    QString error;
    // Qt Test runs initTestCase once before the other slots, and a failure here skips them all, so
    // trust can count on the certificate being there.
    QVERIFY2(service_test::makeDemoData(m_data.path(), QStringLiteral("127.4.9.1"), &error),
             qPrintable(error));
}

void TestDeploymentSettings::builtInValues() {
    const DeploymentSettings s = service::builtInDeploymentSettings();
    QCOMPARE(s.servicePort, quint16(8092));
    QCOMPARE(s.tunnelServerAddress, QStringLiteral("10.8.0.1"));
    QVERIFY(!s.fullTunnel);
    for (const RegionEndpoint& r : s.regions) {
        // Placeholders never reach another machine.
        QVERIFY(r.serviceAddress.startsWith(QStringLiteral("127.")));
        // Needed beside the prefix test above, which a text such as "127.example" would also pass.
        QVERIFY(service::isDottedIpv4(r.serviceAddress));
        QVERIFY(!r.trustAnchorFile.isEmpty());
        QVERIFY(!r.serverName.isEmpty());
        QVERIFY(!r.portalHost.isEmpty());
    }
}

void TestDeploymentSettings::noFileKeepsBuiltIns() {
    ClientFixture f(QStringLiteral("127.4.9.1"), QString());
    f.ctx.deployment = service::loadDeployment(f.ctx.installRoot, f.ctx.log);
    QCOMPARE(f.ctx.deployment.regions[1].serviceAddress,
             service::builtInDeploymentSettings().regions[1].serviceAddress);
    QCOMPARE(f.ctx.deployment.regions[2].portalHost,
             service::builtInDeploymentSettings().regions[2].portalHost);
    // A missing file is a normal case, not an error: the built-in values stay and nothing is
    // logged.
    QVERIFY(f.logLines().isEmpty());
}

void TestDeploymentSettings::overrides_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("address0");
    QTest::addColumn<QString>("anchor0");
    QTest::addColumn<QString>("address2");
    QTest::addColumn<QString>("tunnel");
    QTest::addColumn<bool>("fullTunnel");

    // Taken from region 0, but the rows that leave region 2 alone expect it there too. Those rows
    // hold only while both regions have the same built-in address.
    const QString builtIn = service::builtInDeploymentSettings().regions[0].serviceAddress;
    const QString builtInAnchor = service::builtInDeploymentSettings().regions[0].trustAnchorFile;
    QTest::newRow("everything")
        << QByteArray(R"({"regions": [{"serviceAddress": "203.0.113.10", "portalHost": "cn.example.com",
                          "trustAnchor": "/etc/ca.pem", "serverName": "cn.example.com"},
                         {"serviceAddress": "203.0.113.20"}, {"serviceAddress": "203.0.113.30"}],
                         "tunnelServerAddress": "10.9.0.1", "fullTunnel": true})")
        << "203.0.113.10"
        << "/etc/ca.pem"
        << "203.0.113.30"
        << "10.9.0.1" << true;
    // A region is known by its place in the array, so null and {} are placeholders that keep the
    // entries behind them in position: null stands for region 0, {} for region 1, and the address
    // goes to region 2.
    QTest::newRow("null region and missing keys keep built-ins")
        << QByteArray(R"({"regions": [null, {}, {"serviceAddress": "198.51.100.3"}]})") << builtIn
        << builtInAnchor << "198.51.100.3"
        << "10.8.0.1" << false;
    QTest::newRow("empty object") << QByteArray("{}") << builtIn << builtInAnchor << builtIn << "10.8.0.1"
                                  << false;
    // The same result as leaving the key out, but it shows that an explicit false is accepted
    // without an error.
    QTest::newRow("full tunnel said off") << QByteArray(R"({"fullTunnel": false})") << builtIn
                                          << builtInAnchor << builtIn << "10.8.0.1" << false;
}

void TestDeploymentSettings::overrides() {
    QFETCH(QByteArray, json);
    QFETCH(QString, address0);
    QFETCH(QString, anchor0);
    QFETCH(QString, address2);
    QFETCH(QString, tunnel);
    QFETCH(bool, fullTunnel);
    ClientFixture f(QStringLiteral("127.4.9.1"), QString());
    writeDeployment(f, json);
    f.ctx.deployment = service::loadDeployment(f.ctx.installRoot, f.ctx.log);
    QCOMPARE(f.ctx.deployment.fullTunnel, fullTunnel);
    QCOMPARE(f.ctx.deployment.regions[0].serviceAddress, address0);
    QCOMPARE(f.ctx.deployment.regions[0].trustAnchorFile, anchor0);
    QCOMPARE(f.ctx.deployment.regions[2].serviceAddress, address2);
    QCOMPARE(f.ctx.deployment.tunnelServerAddress, tunnel);
    // The port is the same in every row, because the file has no key for it; unusableFile shows
    // that naming one is refused.
    QCOMPARE(f.ctx.deployment.servicePort, quint16(8092));
    QVERIFY(f.logLines().isEmpty());
}

void TestDeploymentSettings::unusableFile_data() {
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("not JSON") << QByteArray("{\"regions\": [");
    // The word "cut-short" is a marker: unusableFile looks for it in the log to make sure that the
    // file's text is not repeated there.
    QTest::newRow("not JSON, a text cut short") << QByteArray("{\"tunnelServerAddress\": \"cut-short");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("unknown key (a typo)") << QByteArray(R"({"region": []})");
    QTest::newRow("the port is not a setting") << QByteArray(R"({"servicePort": 9000})");
    QTest::newRow("unknown region key") << QByteArray(R"({"regions": [{"address": "203.0.113.1"}]})");
    QTest::newRow("host name for an address")
        << QByteArray(R"({"regions": [{"serviceAddress": "example.com"}]})");
    // One above the largest value a part of an IPv4 address can have.
    QTest::newRow("part above 255") << QByteArray(R"({"regions": [{"serviceAddress": "10.0.0.256"}]})");
    QTest::newRow("IPv6") << QByteArray(R"({"regions": [{"serviceAddress": "::1"}]})");
    QTest::newRow("wrong type") << QByteArray(R"({"regions": [{"serverName": 5}]})");
    // One more than the table holds. Each null alone would be allowed, so the count is the only
    // thing wrong.
    QTest::newRow("four regions") << QByteArray(R"({"regions": [null, null, null, null]})");
    QTest::newRow("tunnel address an option") << QByteArray(R"({"tunnelServerAddress": "-f"})");
    // The text "true" is not a JSON boolean, and it must not be converted to one.
    QTest::newRow("full tunnel as a text") << QByteArray(R"({"fullTunnel": "true"})");
    // A later error throws away the earlier, valid part too.
    QTest::newRow("half valid") << QByteArray(
        R"({"regions": [{"serviceAddress": "203.0.113.10"}], "tunnelServerAddress": "x"})");
}

void TestDeploymentSettings::unusableFile() {
    QFETCH(QByteArray, json);
    ClientFixture f(QStringLiteral("127.4.9.1"), QString());
    writeDeployment(f, json);
    f.ctx.deployment = service::loadDeployment(f.ctx.installRoot, f.ctx.log);
    const DeploymentSettings builtIn = service::builtInDeploymentSettings();
    // Every region is compared, so a value taken over before the error was found would show. In
    // the row "half valid", region 0 would otherwise hold 203.0.113.10.
    for (int i = 0; i < DeploymentSettings::kRegionCount; ++i) {
        QCOMPARE(f.ctx.deployment.regions[size_t(i)].serviceAddress,
                 builtIn.regions[size_t(i)].serviceAddress);
        QCOMPARE(f.ctx.deployment.regions[size_t(i)].serverName, builtIn.regions[size_t(i)].serverName);
    }
    QCOMPARE(f.ctx.deployment.tunnelServerAddress, builtIn.tunnelServerAddress);
    QVERIFY(!f.ctx.deployment.fullTunnel);
    const QStringList lines = f.logLines();
    // One record for each unusable file, however the file is wrong.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral(" - ERROR - load_deployment ")), qPrintable(lines[0]));
    // A parse failure is told by its place, never by the text read there.
    if (QByteArray(QTest::currentDataTag()).startsWith("not JSON")) {
        QVERIFY2(lines[0].contains(QStringLiteral("not valid JSON at byte ")), qPrintable(lines[0]));
        QVERIFY2(!lines[0].contains(QStringLiteral("cut-short")), qPrintable(lines[0]));
    }
}

void TestDeploymentSettings::regionChoice_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("hostIp");

    QTest::newRow("China") << 0 << true << "192.0.2.10";
    QTest::newRow("Europe") << 1 << true << "192.0.2.11";
    QTest::newRow("South-East Asia") << 2 << true << "192.0.2.12";
    // The two rows just outside the table, -1 and 3, guard both ends of the valid range 0 to 2.
    QTest::newRow("below the table") << -1 << false << "unchanged";
    QTest::newRow("above the table") << 3 << false << "unchanged";
}

void TestDeploymentSettings::regionChoice() {
    QFETCH(int, index);
    QFETCH(bool, ok);
    QFETCH(QString, hostIp);
    ClientFixture f(QStringLiteral("127.4.9.1"), QString());
    // Gives each region an address that shows its index: region 2 becomes 192.0.2.12. A wrong
    // choice is then visible in the address itself.
    for (int i = 0; i < 3; ++i)
        f.ctx.deployment.regions[size_t(i)].serviceAddress = QStringLiteral("192.0.2.1%1").arg(i);
    // A marker that no region uses. After a refused index it must still be there, so a failed
    // choice leaves the session as it was.
    f.ctx.session.serviceAddress = QStringLiteral("unchanged");
    QCOMPARE(f.ctx.session.chooseRegion(f.ctx.deployment, index), ok);
    QCOMPARE(f.ctx.session.serviceAddress, hostIp);
}

void TestDeploymentSettings::trust_data() {
    QTest::addColumn<QString>("anchor1"); // region 1's anchor; region 0 uses "Parameter/a.pem"
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");

    QTest::newRow("relative anchor from the install root; same address, same trust") << "Parameter/a.pem"
                                                                                     << "r.test"
                                                                                     << "127.4.9.1" << true;
    // Both files hold the same certificate, so the different file name alone is enough for a
    // refusal.
    QTest::newRow("same address, other anchor") << "Parameter/b.pem"
                                                << "r.test"
                                                << "127.4.9.1" << false;
    QTest::newRow("same address, other name") << "Parameter/a.pem"
                                              << "s.test"
                                              << "127.4.9.1" << false;
    QTest::newRow("no region at the address") << "Parameter/a.pem"
                                              << "r.test"
                                              << "127.4.9.9" << false;
    // The address of region 2, which no other region shares. The refusal must therefore come from
    // the anchor file and not from a conflict between regions.
    QTest::newRow("anchor without a certificate") << "Parameter/empty.pem"
                                                  << "r.test"
                                                  << "127.4.9.2" << false;
    QTest::newRow("anchor file missing") << "Parameter/missing.pem"
                                         << "r.test"
                                         << "127.4.9.2" << false;
}

void TestDeploymentSettings::trust() {
    QFETCH(QString, anchor1);
    QFETCH(QString, name1);
    QFETCH(QString, address);
    QFETCH(bool, ok);
    // The second argument is the anchor of region 0, given relative to the install root like those
    // in the rows.
    ClientFixture f(QStringLiteral("127.4.9.1"), QStringLiteral("Parameter/a.pem"));
    QDir().mkpath(f.path(QStringLiteral("Parameter")));
    const QByteArray pem = service_test::readFile(QDir(m_data.path()).filePath(QStringLiteral("tls/ca.crt")));
    QVERIFY(!pem.isEmpty());
    QVERIFY(service_test::writeFile(f.path(QStringLiteral("Parameter/a.pem")), pem));
    QVERIFY(service_test::writeFile(f.path(QStringLiteral("Parameter/b.pem")), pem));
    QVERIFY(service_test::writeFile(f.path(QStringLiteral("Parameter/empty.pem")), kCertificatePem));
    f.ctx.deployment.regions[0].serverName = QStringLiteral("r.test");
    // Regions 1 and 2 get the same anchor and name from the row and differ only in address; the
    // portal host is left empty.
    f.ctx.deployment.regions[1] = RegionEndpoint{QStringLiteral("127.4.9.1"), QString(), anchor1, name1};
    f.ctx.deployment.regions[2] = RegionEndpoint{QStringLiteral("127.4.9.2"), QString(), anchor1, name1};

    service::ServiceTrust trust;
    QString error;
    QCOMPARE(service::trustForAddress(f.ctx.deployment, f.ctx.installRoot, address, trust, &error), ok);
    if (ok) {
        // Two regions match this address, yet their shared anchor must be loaded once and not
        // twice.
        QCOMPARE(trust.anchors.size(), 1);
        QCOMPARE(trust.serverName, QStringLiteral("r.test"));
    } else {
        // A refusal must also give a reason, which the caller can log or show.
        QVERIFY(!error.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "test_deployment_settings.moc"
