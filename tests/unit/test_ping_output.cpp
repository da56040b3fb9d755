// Judging the output of the system ping, on real Windows and Linux outputs byte for byte.

#include "heartbeat.h"
#include "ping_output.h"
#include "test_tunnel_fixture.h"
#include "tunnel_watch.h"

#include <QtTest>

using namespace tunnel;

// Checks how the text of a ping becomes an up or down verdict and how that verdict reaches the
// heartbeat flag. Stored or inline bytes go through decodePingOutput() and then judgePingOutput(),
// whose result keeps two questions apart: whether an echo reply came, and whether the output could
// be understood. Further tests call pingOnce() with a fake ping and, in a private network
// namespace, with the real one. They first set the flag to the opposite of the expected value, so
// a ping that leaves it untouched fails. Declaring PingFormat as a metatype lets it be a column of
// the test table.
Q_DECLARE_METATYPE(PingFormat)

class TestPingOutput : public QObject {
    Q_OBJECT
private slots:
    void judgesRealOutputs_data();
    void judgesRealOutputs();
    void pingSetsTheHeartbeatFlag_data();
    void pingSetsTheHeartbeatFlag();
    void failedPingCountsAsDownAndIsLogged();
    void realPingInPrivateNamespace_data();
    void realPingInPrivateNamespace();
};

void TestPingOutput::judgesRealOutputs_data() {
    QTest::addColumn<QString>("file"); // empty: use `bytes`
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PingFormat>("format");
    QTest::addColumn<bool>("alive");
    // False means that the verdict must carry an error. A host that is down is still recognised,
    // so alive = false with recognised = true is an ordinary result.
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("legacyDecode"); // not UTF-8: decoded in the legacy code page

    const auto win = PingFormat::Windows;
    const auto lin = PingFormat::Linux;
    QTest::newRow("windows 0%") << "windows-en-cp1252-alive.txt" << QByteArray() << win << true << true
                                << false;
    // One reply out of four is enough to count as up.
    QTest::newRow("windows 75%") << "windows-en-cp1252-partial-75.txt" << QByteArray() << win << true << true
                                 << false;
    QTest::newRow("windows 100% timeout")
        << "windows-en-cp1252-timeout.txt" << QByteArray() << win << false << true << false;
    QTest::newRow("windows 100% general failure")
        << "windows-en-cp1252-general-failure.txt" << QByteArray() << win << false << true << false;
    // A router's "Destination host unreachable" counts as received: 0% loss, and no echo reply.
    QTest::newRow("windows unreachable counted as received")
        << "windows-en-cp1252-unreachable-counted-as-received.txt" << QByteArray() << win << false << true
        << false;
    QTest::newRow("windows cp936 0%")
        << "windows-zh-cp936-alive.txt" << QByteArray() << win << true << true << true;
    QTest::newRow("windows cp936 100%")
        << "windows-zh-cp936-timeout.txt" << QByteArray() << win << false << true << true;
    // Other languages put the figure elsewhere, or the percent sign first; the replies decide.
    QTest::newRow("windows french 0%")
        << "windows-fr-cp850-alive.txt" << QByteArray() << win << true << true << true;
    QTest::newRow("windows french 100%")
        << "windows-fr-cp850-timeout.txt" << QByteArray() << win << false << true << true;
    QTest::newRow("windows turkish %0")
        << "windows-tr-cp857-alive.txt" << QByteArray() << win << true << true << true;
    QTest::newRow("windows turkish %100")
        << "windows-tr-cp857-timeout.txt" << QByteArray() << win << false << true << true;
    QTest::newRow("windows german 75%, figure on a line of its own")
        << "windows-de-cp850-partial-75.txt" << QByteArray() << win << true << true << true;
    QTest::newRow("windows german unreachable counted as received")
        << "windows-de-cp850-unreachable-counted-as-received.txt" << QByteArray() << win << false << true
        << true;
    // The summary claims 0% loss because the router's messages count as received. Judging by the
    // figure alone would wrongly give up here.
    QTest::newRow("windows expired in transit: no echo reply")
        << QString()
        << QByteArray("Reply from 192.0.2.1: TTL expired in transit.\r\n"
                      "    Packets: Sent = 4, Received = 4, Lost = 0 (0% loss),\r\n")
        << win << false << true << false;
    // Without a loss figure or a reply the output says nothing about the tunnel, so it is down and
    // an error.
    QTest::newRow("windows unknown host")
        << QString()
        << QByteArray("Ping request could not find host 10.8.0.1. Please check the name and try again.\r\n")
        << win << false << false << false;
    // 0xff and 0xfe never occur in UTF-8, which forces the legacy decoding. The percent signs and
    // brackets have no number with them and must not pass for a loss figure.
    QTest::newRow("windows garbage") << QString() << QByteArray("\xff\xfe(abc%) (%\r\n") << win << false
                                     << false << true;
    QTest::newRow("linux loopback 0%")
        << "linux-loopback-alive.txt" << QByteArray() << lin << true << true << false;
    QTest::newRow("linux tunnel 0%") << "linux-tunnel-alive.txt" << QByteArray() << lin << true << true
                                     << false;
    QTest::newRow("linux 75%") << "linux-loss-75.txt" << QByteArray() << lin << true << true << false;
    QTest::newRow("linux 100%") << "linux-loss-100.txt" << QByteArray() << lin << false << true << false;
    // No route to the address: no figure, only the error output's reason. Down, and no error.
    QTest::newRow("linux network unreachable")
        << "linux-network-unreachable.txt" << QByteArray() << lin << false << true << false;
    // Empty output is an error, unlike the unreachable network above, where the reason given is
    // enough for a plain "down".
    QTest::newRow("linux nothing at all") << QString() << QByteArray() << lin << false << false << false;
    QTest::newRow("linux name not resolved")
        << "linux-name-unresolved.txt" << QByteArray() << lin << false << false << false;
    QTest::newRow("linux garbage") << QString()
                                   << QByteArray("ping: usage error: Destination address required\n") << lin
                                   << false << false << false;
    // Two of three lost gives 66.6667%, so the figure need not be a whole number. The one echo
    // reply makes it alive.
    QTest::newRow("linux fractional loss")
        << QString()
        << QByteArray("64 bytes from 10.8.0.1: icmp_seq=2 ttl=64 time=0.051 ms\n\n"
                      "3 packets transmitted, 1 received, 66.6667% packet loss, time 2003ms\n")
        << lin << true << true << false;
    // The line begins with "From" and carries an icmp_seq, but it is a router's message and not an
    // echo reply. The "+4 errors" part also moves the loss figure further along the summary line.
    QTest::newRow("linux time to live exceeded: no echo reply")
        << QString()
        << QByteArray("From 10.0.0.1 icmp_seq=1 Time to live exceeded\n\n"
                      "4 packets transmitted, 0 received, +4 errors, 100% packet loss, time 3004ms\n")
        << lin << false << true << false;
}

void TestPingOutput::judgesRealOutputs() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(PingFormat, format);
    QFETCH(bool, alive);
    QFETCH(bool, recognised);
    QFETCH(bool, legacyDecode);

    // A row names either a stored file or inline bytes; an empty file name selects the bytes, even
    // when these are empty too.
    const QByteArray raw = file.isEmpty() ? bytes : tunnelTestData(QStringLiteral("ping/") + file);
    FakePlatform fake;
    QString text, error;
    // Decoding has to succeed for every row, the garbage included; rejecting unusable text is left
    // to the judging step.
    QVERIFY(decodePingOutput(fake, raw.toStdString(), &text, &error));
    // The platform's legacy decoder is called once, and only for bytes that are not UTF-8. Text
    // that is valid UTF-8 must not reach it.
    QCOMPARE(fake.callsOf("decodeLegacyCodePage").size(), legacyDecode ? size_t(1) : size_t(0));

    const PingVerdict verdict = judgePingOutput(text, format);
    QCOMPARE(verdict.alive, alive);
    QCOMPARE(verdict.error.isEmpty(), recognised);
}

void TestPingOutput::pingSetsTheHeartbeatFlag_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<bool>("logged");
    // pingOnce() judges by the format of the system it was built for, so each row picks an output
    // of that kind.
    const bool windows = kSystemPingFormat == PingFormat::Windows;
    QTest::newRow("answered") << (windows ? "windows-en-cp1252-alive.txt" : "linux-loopback-alive.txt")
                              << true << false;
    QTest::newRow("all lost") << (windows ? "windows-en-cp1252-timeout.txt" : "linux-loss-100.txt") << false
                              << false;
    QTest::newRow("no route") << (windows ? "windows-en-cp1252-general-failure.txt"
                                          : "linux-network-unreachable.txt")
                              << false << false;
    // Only Linux has a case without a figure here. On Windows the row reuses the answered output
    // and therefore expects the flag to be set and no log record.
    QTest::newRow("no figure") << (windows ? "windows-en-cp1252-alive.txt" : "linux-name-unresolved.txt")
                               << windows << !windows;
}

void TestPingOutput::pingSetsTheHeartbeatFlag() {
    QFETCH(QString, file);
    QFETCH(bool, alive);
    QFETCH(bool, logged);
    TunnelFixture f;
    f.platform.pingOutputs = {tunnelTestData(QStringLiteral("ping/") + file).toStdString()};
    setPingAnswered(f.ctx.tunnel.shared, !alive);

    pingOnce(heartbeatLinks(f.ctx), QStringLiteral("10.8.0.1"));

    QCOMPARE(pingAnswered(f.ctx.tunnel.shared), alive);
    QCOMPARE(f.platform.callsOf("runPing").at(0).arguments, std::vector<std::string>{"10.8.0.1"});
    const QStringList records = f.appLogRecords();
    QCOMPARE(records,
             logged ? QStringList{QStringLiteral("ERROR - ping_Isconnect no loss figure in the ping output")}
                    : QStringList{});
}

void TestPingOutput::failedPingCountsAsDownAndIsLogged() {
    TunnelFixture f;
    f.platform.pingFails = true;
    setPingAnswered(f.ctx.tunnel.shared, true);
    pingOnce(heartbeatLinks(f.ctx), QStringLiteral("10.8.0.1"));
    QVERIFY(!pingAnswered(f.ctx.tunnel.shared));
    QCOMPARE(f.appLogRecords(),
             QStringList{QStringLiteral("ERROR - ping_Isconnect ping could not be started")});
}

// Expects loopback to be up inside the namespace, and the tunnel's address to have no route there,
// so one real ping answers and the other fails.
void TestPingOutput::realPingInPrivateNamespace_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("alive");
    QTest::newRow("loopback answers") << "127.0.0.1" << true;
    QTest::newRow("the tunnel's server: no route in here") << "10.8.0.1" << false;
}

void TestPingOutput::realPingInPrivateNamespace() {
    QFETCH(QString, address);
    QFETCH(bool, alive);
    // The real ping may only ever reach loopback or a network namespace of our own.
    if (!inPrivateNamespace())
        QSKIP("runs the real ping: run inside scripts/netns-run");
    TunnelFixture f;
    const auto system = platform::createSystemPlatform();
    AppContext ctx(*system, f.log);
    setPingAnswered(ctx.tunnel.shared, !alive);
    pingOnce(heartbeatLinks(ctx), address);
    QCOMPARE(pingAnswered(ctx.tunnel.shared), alive);
    QCOMPARE(f.appLogRecords(), QStringList{}); // an answer and no route are both plain results
}

// No widgets are needed here, so the tests run with a core application and without a display.
QTEST_GUILESS_MAIN(TestPingOutput)
#include "test_ping_output.moc"
