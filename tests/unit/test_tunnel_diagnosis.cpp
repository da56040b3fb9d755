// What the program says when a tunnel does not come up or goes down: each diagnosis from its
// evidence (OpenVPN's lines of this start, the system's reason for a refused start, the local
// networks), never from a guess.

#include "diagnosis_report.h"
#include "start_failure.h"
#include "test_tunnel_fixture.h"
#include "tunnel_diagnosis.h"

#include <QtTest>

using namespace tunnel;

// Feeds fixed evidence to the diagnosing functions and compares the fault, the evidence and the
// texts they return. The table-driven tests call them directly with OpenVPN lines, a system error
// code, or local networks and addresses. The last two tests go through a TunnelFixture and a real
// openvpn.log on disk, so the offset of this start and the reporting state in the tunnel context
// are covered as well. QtTest fills a table in the slot ending in _data, then runs the slot of the
// same name once per row; the two metatypes below let TunnelFault and LocalNetwork travel in those
// tables.
Q_DECLARE_METATYPE(TunnelFault)
Q_DECLARE_METATYPE(LocalNetwork)

namespace {

// OpenVPN 2.6's own lines, with its time stamps.
QStringList stamped(const QStringList& lines) {
    // Each element keeps its newline, as in the log file, so a caller gets the file's bytes by
    // joining with an empty string.
    QStringList out;
    for (const QString& line : lines)
        out.append(QStringLiteral("2027-01-03 21:00:00 ") + line + QLatin1Char('\n'));
    return out;
}

// A line that names no cause. Rows put it before the telling line to show that it is passed over,
// although its text contains "negotiation failed".
const QString kCipherNote = QStringLiteral(
    "Note: --cipher is not set. OpenVPN versions before 2.5 defaulted to BF-CBC as fallback when cipher "
    "negotiation failed in this case.");

quint32 ip(int a, int b, int c, int d) {
    // The first octet becomes the highest byte, so ip(10, 8, 3, 7) is 0x0A080307 and a prefix
    // length counts from the top bit. The casts come before the shifts because 192 shifted by 24
    // does not fit a signed int.
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

} // namespace

class TestTunnelDiagnosis final : public QObject {
    Q_OBJECT
private slots:
    void openVpnLines_data() {
        QTest::addColumn<QStringList>("lines");
        // Whether the OpenVPN process has already exited. It matters when no line names a cause: a
        // running process gives None, an ended one gives Unknown.
        QTest::addColumn<bool>("ended");
        QTest::addColumn<TunnelFault>("fault");
        QTest::addColumn<QString>("evidence"); // the line it names, without the time stamp

        // The evidence is the error itself, not the help hint that follows it, so taking the last
        // line would fail here.
        QTest::newRow("options error")
            << stamped(
                   {QStringLiteral("Options error: Unrecognized option or missing or extra parameter(s) in "
                                   "/vpn/config/client.ovpn:12: bogus (2.6.3)"),
                    QStringLiteral("Use --help for more information.")})
            << true << TunnelFault::ConfigurationRefused
            << "Options error: Unrecognized option or missing or extra parameter(s) in "
               "/vpn/config/client.ovpn:12: bogus (2.6.3)";
        // Two lines report the TLS failure. The timeout is the one to name, because "TLS handshake
        // failed" also follows certificate errors and says nothing about the cause.
        QTest::newRow("handshake never completes: UDP blocked")
            << stamped(
                   {kCipherNote,
                    QStringLiteral("TLS Error: TLS key negotiation failed to occur within 60 seconds (check "
                                   "your network connectivity)"),
                    QStringLiteral("TLS Error: TLS handshake failed"),
                    QStringLiteral("SIGUSR1[soft,tls-error] received, process restarting")})
            << false << TunnelFault::ServerNotAnswering
            << "TLS Error: TLS key negotiation failed to occur within 60 seconds (check your network "
               "connectivity)";
        // This handshake failure must not be read as a silent server: the VERIFY ERROR line is
        // this side rejecting the certificate it was shown.
        QTest::newRow("rogue server certificate")
            << stamped({QStringLiteral("VERIFY ERROR: depth=0, error=self-signed certificate: CN=rogue"),
                        QStringLiteral("OpenSSL: error:0A000086:SSL routines::certificate verify failed:"),
                        QStringLiteral("TLS Error: TLS handshake failed")})
            << false << TunnelFault::ServerCertificateUntrusted
            << "VERIFY ERROR: depth=0, error=self-signed certificate: CN=rogue";
        // An alert in the log was sent by the other side, so "certificate expired" here is about
        // the client's certificate, not the server's.
        QTest::newRow("client certificate expired, told by the server")
            << stamped({QStringLiteral("OpenSSL: error:0A000415:SSL routines::sslv3 alert certificate "
                                       "expired:SSL alert number 45"),
                        QStringLiteral("TLS Error: TLS handshake failed")})
            << false << TunnelFault::ClientCertificateExpired
            << "OpenSSL: error:0A000415:SSL routines::sslv3 alert certificate expired:SSL alert number 45";
        // The same fault from OpenVPN's own warning, with no handshake line needed.
        QTest::newRow("client certificate expired, seen at start")
            << stamped({QStringLiteral("WARNING: Your certificate has expired!")}) << false
            << TunnelFault::ClientCertificateExpired << "WARNING: Your certificate has expired!";
        // Also an alert from the server, but about the issuer: it does not know the CA behind the
        // client's certificate. That makes it refused, not expired.
        QTest::newRow("foreign client certificate")
            << stamped(
                   {QStringLiteral("OpenSSL: error:0A000418:SSL routines::tlsv1 alert unknown ca:SSL alert "
                                   "number 48"),
                    QStringLiteral("TLS Error: TLS handshake failed")})
            << false << TunnelFault::ClientCertificateRefused
            << "OpenSSL: error:0A000418:SSL routines::tlsv1 alert unknown ca:SSL alert number 48";
        // TLS 1.3: the server's alert is not logged; the server's certificate passed, then silence.
        const QStringList serverAccepted{
            QStringLiteral("UDPv4 link remote: [AF_INET]127.0.0.1:1194"),
            QStringLiteral("TLS: Initial packet from [AF_INET]127.0.0.1:1194, sid=af8954ec 67fda02f"),
            QStringLiteral("VERIFY OK: depth=1, O=Pellucor Demo, CN=Pellucor Demo VPN CA"),
            QStringLiteral("VERIFY EKU OK"),
            QStringLiteral("VERIFY OK: depth=0, O=Pellucor Demo, CN=vpn-server")};
        // The evidence is the depth=0 line, the server's own certificate, and not the CA's line at
        // depth=1. It is the last sign of progress before the silence.
        QTest::newRow("foreign client certificate, refused silently: still waiting")
            << stamped(serverAccepted) << false << TunnelFault::ClientCertificateRefused
            << "VERIFY OK: depth=0, O=Pellucor Demo, CN=vpn-server";
        // The same timeout line means ServerNotAnswering in the UDP row above. Here the server has
        // already sent its certificate, so it did answer, and the accepted certificate has to
        // outweigh the timeout.
        QTest::newRow("foreign client certificate, refused silently: the handshake window closed")
            << stamped(serverAccepted +
                       QStringList{QStringLiteral("TLS Error: TLS key negotiation failed to occur within 60 "
                                                  "seconds (check your network connectivity)"),
                                   QStringLiteral("TLS Error: TLS handshake failed")})
            << false << TunnelFault::ClientCertificateRefused
            << "VERIFY OK: depth=0, O=Pellucor Demo, CN=vpn-server";
        // The counterpart of the two rows above: an initiated peer connection after the accepted
        // certificate withdraws the suspicion, so nothing is reported.
        QTest::newRow("a session followed the server's certificate: not refused")
            << stamped(serverAccepted +
                       QStringList{QStringLiteral("[vpn-server] Peer Connection Initiated with "
                                                  "[AF_INET]127.0.0.1:1194")})
            << false << TunnelFault::None << QString();
        QTest::newRow("no TAP or Wintun adapter")
            << stamped(
                   {QStringLiteral("There are no TAP-Windows, Wintun or ovpn-dco adapters on this system. "
                                   "You should be able to create an adapter by using tapctl.exe utility."),
                    QStringLiteral("Exiting due to fatal error")})
            << true << TunnelFault::NoAdapter
            << "There are no TAP-Windows, Wintun or ovpn-dco adapters on this system. You should be able to "
               "create an adapter by using tapctl.exe utility.";
        // Linux words the missing adapter quite differently from Windows, yet both must lead to
        // the same fault.
        QTest::newRow("no tun device on Linux")
            << stamped(
                   {QStringLiteral("ERROR: Cannot open TUN/TAP dev /dev/net/tun: No such file or directory "
                                   "(errno=2)"),
                    QStringLiteral("Exiting due to fatal error")})
            << true << TunnelFault::NoAdapter
            << "ERROR: Cannot open TUN/TAP dev /dev/net/tun: No such file or directory (errno=2)";
        // The last line tells only that OpenVPN gave up; the reason stands in the line before it.
        // An error line that fits no specific fault gives OpenVpnEnded, while an end without such
        // a line gives Unknown in the next row.
        QTest::newRow("ended: the error before the fatal exit")
            << stamped({kCipherNote,
                        QStringLiteral("ERROR: Linux route add command failed: external program "
                                       "exited with error status: 2"),
                        QStringLiteral("Exiting due to fatal error")})
            << true << TunnelFault::OpenVpnEnded
            << "ERROR: Linux route add command failed: external program exited with error status: 2";
        QTest::newRow("ended without an error line: unknown, its last lines shown")
            << stamped({kCipherNote, QStringLiteral("Initialization Sequence Completed")}) << true
            << TunnelFault::Unknown << "Initialization Sequence Completed";
        // The link to the server is set up, but no "Initial packet" line follows. That missing
        // line is what makes this a silent server while OpenVPN is still running.
        QTest::newRow("still running, the server never answered: UDP dropped")
            << stamped({kCipherNote, QStringLiteral("UDPv4 link local: (not bound)"),
                        QStringLiteral("UDPv4 link remote: [AF_INET]127.0.0.1:1194")})
            << false << TunnelFault::ServerNotAnswering << "UDPv4 link remote: [AF_INET]127.0.0.1:1194";
        // One line more than a silent server would leave: the initial packet proves that UDP gets
        // through in both directions, so the fault must not be reported.
        QTest::newRow("still running, the server answered: not that")
            << stamped({QStringLiteral("UDPv4 link remote: [AF_INET]127.0.0.1:1194"),
                        QStringLiteral("TLS: Initial packet from [AF_INET]127.0.0.1:1194, sid=1 2")})
            << false << TunnelFault::None << QString();
        // UDP has no connection to refuse; the error comes from the host reporting a closed port.
        // It counts as the same fault as silence.
        QTest::newRow("the server's port refuses")
            << stamped({QStringLiteral("read UDPv4 [ECONNREFUSED]: Connection refused (fd=3,code=111)")})
            << false << TunnelFault::ServerNotAnswering
            << "read UDPv4 [ECONNREFUSED]: Connection refused (fd=3,code=111)";
        QTest::newRow("still running, nothing wrong")
            << stamped({kCipherNote}) << false << TunnelFault::None << QString();
    }
    void openVpnLines() {
        QFETCH(QStringList, lines);
        QFETCH(bool, ended);
        QFETCH(TunnelFault, fault);
        QFETCH(QString, evidence);
        const TunnelDiagnosis d = diagnoseOpenVpnLines(lines, ended);
        QCOMPARE(d.fault, fault);
        // Without a fault there must be no text in either language. The checks below hold for real
        // faults only, so this row ends here.
        if (fault == TunnelFault::None) {
            QVERIFY(d.english.isEmpty() && d.chinese.isEmpty());
            return;
        }
        QVERIFY(!d.english.isEmpty());
        QVERIFY(!d.chinese.isEmpty());
        // Catches a Chinese text that was left as a copy of the English one.
        QVERIFY(d.chinese != d.english);
        // The evidence may hold further lines, so one matching entry is enough. That entry must
        // match whole: the time stamp kept, the trailing newline removed.
        QVERIFY2(d.evidence.contains(QStringLiteral("2027-01-03 21:00:00 ") + evidence),
                 qPrintable(d.evidence.join(QLatin1Char('|'))));
        // The English text comes first and the evidence after the separator, which is why only the
        // beginning is compared.
        QVERIFY(diagnosisLogLine(d).startsWith(QStringLiteral("Diagnosis: ") + d.english +
                                               QStringLiteral(" | ")));
    }

    // The words a user acts on are there: the layer and what to do.
    void textsNameTheLayerAndWhatToDo() {
        // The line lacks its usual ending about network connectivity and must be recognised all
        // the same.
        const TunnelDiagnosis udp = diagnoseOpenVpnLines(
            stamped({QStringLiteral("TLS Error: TLS key negotiation failed to occur within 60 seconds")}),
            false);
        QVERIFY(udp.english.contains(QStringLiteral("UDP")));
        QVERIFY(udp.chinese.contains(QStringLiteral("UDP")));
        // Expiry is judged against a clock, so a wrong one can make a valid certificate look
        // expired. The advice therefore has to mention it in both languages.
        const TunnelDiagnosis clock =
            diagnoseOpenVpnLines(stamped({QStringLiteral("sslv3 alert certificate expired")}), false);
        QVERIFY(clock.english.contains(QStringLiteral("date and time")));
        QVERIFY(clock.chinese.contains(QStringLiteral("日期和时间")));
    }

    void startFailure_data() {
        // The rows need the L suffix: QtTest checks the type of each value against its column, and
        // a plain int would not match long.
        QTest::addColumn<long>("code");
        QTest::addColumn<TunnelFault>("fault");
        // The code 2 means the same on Linux and Windows, so one row covers both.
        QTest::newRow("not found (ENOENT / ERROR_FILE_NOT_FOUND)") << 2L << TunnelFault::ExecutableMissing;
        QTest::newRow("path not found") << 3L << TunnelFault::ExecutableMissing;
        QTest::newRow("elevation required") << 740L << TunnelFault::StartRefused;
        QTest::newRow("prompt declined (ERROR_CANCELLED)") << 1223L << TunnelFault::StartRefused;
        QTest::newRow("no right to run it (EACCES)") << 13L << TunnelFault::StartRefused;
        // A code that means neither a missing file nor a lacking permission falls to the general
        // StartFailed.
        QTest::newRow("bad executable format") << 193L << TunnelFault::StartFailed;
    }
    void startFailure() {
        QFETCH(long, code);
        QFETCH(TunnelFault, fault);
        const TunnelDiagnosis d = diagnoseStartFailure(QStringLiteral("C:/vpn/bin/openvpn.exe"),
                                                       platform::StartFailure{code, "why"});
        QCOMPARE(d.fault, fault);
        // One entry holds path, code and the system's words, for example "C:/vpn/bin/openvpn.exe:
        // error 2: why".
        QCOMPARE(d.evidence, QStringList{QStringLiteral("C:/vpn/bin/openvpn.exe: error %1: why").arg(code)});
    }

    void networkOverlap_data() {
        QTest::addColumn<QList<LocalNetwork>>("networks");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("clashes");
        const LocalNetwork plant{QStringLiteral("eth0"), ip(10, 8, 3, 7), 16};
        const LocalNetwork office{QStringLiteral("wlan0"), ip(192, 168, 1, 20), 24};
        QTest::newRow("plant network holds the tunnel server")
            << QList<LocalNetwork>{office, plant} << QStringList{}
            << QStringList{QStringLiteral("eth0 10.8.3.7/16 holds 10.8.0.1")};
        QTest::newRow("office network holds a device")
            << QList<LocalNetwork>{office}
            << QStringList{QStringLiteral("10.9.0.5"), QStringLiteral("192.168.1.77")}
            << QStringList{QStringLiteral("wlan0 192.168.1.20/24 holds 192.168.1.77")};
        QTest::newRow("neighbouring networks do not clash")
            << QList<LocalNetwork>{LocalNetwork{QStringLiteral("eth0"), ip(10, 9, 0, 1), 16}, office}
            << QStringList{QStringLiteral("10.8.0.6")} << QStringList{};
        QTest::newRow("a /32 holds only itself")
            << QList<LocalNetwork>{LocalNetwork{QStringLiteral("eth1"), ip(10, 8, 0, 2), 32}} << QStringList{}
            << QStringList{};
        QTest::newRow("addresses that are not IPv4 are passed over")
            << QList<LocalNetwork>{plant} << QStringList{QStringLiteral("10.8.0.999"), QStringLiteral("x")}
            << QStringList{QStringLiteral("eth0 10.8.3.7/16 holds 10.8.0.1")};
    }
    void networkOverlap() {
        QFETCH(QList<LocalNetwork>, networks);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, clashes);
        const TunnelDiagnosis d = diagnoseNetworkOverlap(networks, QStringLiteral("10.8.0.1"), devices);
        QCOMPARE(d.fault, clashes.isEmpty() ? TunnelFault::None : TunnelFault::NetworkOverlap);
        QCOMPARE(d.evidence, clashes);
    }

    // Only what OpenVPN wrote since this start is judged: an earlier run's refused configuration does
    // not explain this one's silence. The diagnosis is logged once and kept for the diagnostics file.
    void onlyTheLinesOfThisStartCount() {
        TunnelFixture f;
        const QByteArray earlier =
            stamped({QStringLiteral("Options error: an earlier run's mistake")}).join(QString()).toUtf8();
        f.write(QStringLiteral("openvpn.log"), earlier);
        // A byte offset, hence the size of the UTF-8 data. It has to be taken before the new line
        // is appended, or that line would count as old.
        f.ctx.tunnel.logSizeAtStart = earlier.size();
        // Appending is essential: a plain write truncates the file, and the offset of 60 bytes
        // would then cut into the new line.
        f.write(QStringLiteral("openvpn.log"),
                stamped({QStringLiteral("TLS Error: TLS key negotiation failed to occur within 60 seconds")})
                    .join(QString())
                    .toUtf8(),
                true);
        int changes = 0;
        f.ctx.tunnel.diagnosisChanged = [&changes] {
            ++changes;
        };

        const TunnelDiagnosis d = diagnoseFailedStart(f.ctx.platform, f.ctx.tunnel);
        QCOMPARE(d.fault, TunnelFault::ServerNotAnswering);
        reportTunnelDiagnosis(f.ctx.tunnel, f.ctx.log, d);
        reportTunnelDiagnosis(f.ctx.tunnel, f.ctx.log, d); // the same failure seen again is not told twice
        QCOMPARE(changes, 1);
        QCOMPARE(f.appLogRecords(), QStringList{QStringLiteral("WARNING - ") + diagnosisLogLine(d)});
        QCOMPARE(f.ctx.tunnel.recentDiagnoses, QStringList{diagnosisLogLine(d)});
        QCOMPARE(f.ctx.tunnel.diagnosisEnglish, d.english);

        // Clearing notifies the listener as well and empties the current text, but leaves the
        // history alone.
        clearTunnelDiagnosis(f.ctx.tunnel);
        QCOMPARE(changes, 2);
        QVERIFY(f.ctx.tunnel.diagnosisEnglish.isEmpty());
        QCOMPARE(f.ctx.tunnel.recentDiagnoses.size(), 1); // kept for the diagnostics file
    }

    // Nothing in the lines and OpenVPN still running: the failure is unknown and says what it saw.
    void anUnexplainedFailureShowsTheLinesItSaw() {
        TunnelFixture f;
        const TunnelDiagnosis none = diagnoseFailedStart(f.ctx.platform, f.ctx.tunnel);
        // For a running OpenVPN without a telling line, diagnoseOpenVpnLines answers None. A start
        // known to have failed still needs an answer, so diagnoseFailedStart turns that into
        // Unknown.
        QCOMPARE(none.fault, TunnelFault::Unknown);
        QCOMPARE(none.evidence, QStringList{QStringLiteral("openvpn.log: no line since this start")});
        f.write(QStringLiteral("openvpn.log"), stamped({kCipherNote}).join(QString()).toUtf8());
        // With a line present, that line replaces the "no line" notice; it keeps its time stamp
        // and loses its newline.
        QCOMPARE(diagnoseFailedStart(f.ctx.platform, f.ctx.tunnel).evidence,
                 QStringList{QStringLiteral("2027-01-03 21:00:00 ") + kCipherNote});
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTunnelDiagnosis)
#include "test_tunnel_diagnosis.moc"
