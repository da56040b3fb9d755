// Reading OpenVPN's log and judging from it whether the tunnel came up, on the logs the real
// OpenVPN 2.6 client writes.

#include "openvpn_log.h"
#include "test_tunnel_fixture.h"

#include <QtTest>

using namespace tunnel;

namespace {

// Tests the path from OpenVPN's log file to a yes or no on the tunnel. splitLogLines cuts text
// into lines, logReportsConnected judges such a list, and tunnelLogSaysConnected reads the file
// and gives the verdict for the part behind a given byte offset. The first two are tested on text
// in memory, the last on a file in a fixture folder, along with the records it leaves in the
// application log. Recorded logs are the base of many rows, cut, converted or joined as the case
// needs.
QByteArray successLog() {
    return tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-success.log"));
}
QByteArray tlsFailureLog() {
    return tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-tls-failure.log"));
}
// A server that pushed "echo msg Initialization Sequence Completed" before the tunnel came up.
QByteArray pushedEchoLog() {
    return tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-pushed-echo.log"));
}
// A served "remote "Initialization Sequence Completed" 1194": no tunnel, the name in resolve errors.
QByteArray remoteNamedSuccessLog() {
    return tunnelTestData(QStringLiteral("openvpn/openvpn-2.6-remote-named-success.log"));
}

// `log` up to and with the first line holding `text`: the log as it stood when that line was written.
QByteArray upTo(const QByteArray& log, const QByteArray& text) {
    // Text that does not occur gives an empty log. So does text in a last line without a line end:
    // the second search returns -1, and left(0) is empty.
    const int at = log.indexOf(text);
    return at < 0 ? QByteArray() : log.left(log.indexOf('\n', at) + 1);
}

// OpenVPN for Windows ends its lines with CR LF.
QByteArray withCrLf(const QByteArray& log) {
    // Expects bare LF line ends; an existing CR LF would become CR CR LF. The copy is needed
    // because replace changes the array it is called on.
    return QByteArray(log).replace("\n", "\r\n");
}

// The success log as it stands while the tunnel is up: everything before OpenVPN was ended.
QByteArray successLogWhileUp() {
    const QByteArray all = successLog();
    const QByteArray last = "Protocol options: protocol-flags cc-exit tls-ekm dyn-tls-crypt\n";
    return all.left(all.indexOf(last) + last.size());
}

} // namespace

class TestOpenVpnLog : public QObject {
    Q_OBJECT
private slots:
    void splitsLinesLikeATextReader_data();
    void splitsLinesLikeATextReader();
    void judgesTheLinesOfOneRun_data();
    void judgesTheLinesOfOneRun();
    void checkReadsOnlyWhatThisRunAppended_data();
    void checkReadsOnlyWhatThisRunAppended();
    void checkFallsBackToTheLegacyCodePage();
    void checkWithoutLogFailsAndLogsBothReads();
    void oneReadTakesTheNewestLinesUpToItsLimit_data();
    void oneReadTakesTheNewestLinesUpToItsLimit();
    void rotatingALogOpenVpnHoldsEmptiesItInPlace();
    void rotatingALogNoOneHoldsMovesItAside();
};

void TestOpenVpnLog::splitsLinesLikeATextReader_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("LF") << QStringLiteral("a\nb\n")
                        << QStringList{QStringLiteral("a\n"), QStringLiteral("b\n")};
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n")
                           << QStringList{QStringLiteral("a\n"), QStringLiteral("b\n")};
    // A CR alone ends a line too, so a and b come out as two lines; the last keeps no line end
    // because the text had none.
    QTest::newRow("lone CR") << QStringLiteral("a\rb")
                             << QStringList{QStringLiteral("a\n"), QStringLiteral("b")};
    QTest::newRow("half-written last line")
        << QStringLiteral("a\nInitializ") << QStringList{QStringLiteral("a\n"), QStringLiteral("Initializ")};
    QTest::newRow("empty lines kept")
        << QStringLiteral("\n\nx")
        << QStringList{QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("x")};
}

void TestOpenVpnLog::splitsLinesLikeATextReader() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLogLines(text), lines);
}

void TestOpenVpnLog::judgesTheLinesOfOneRun_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("up");
    QTest::newRow("OpenVPN 2.6 up: three lines follow the success line") << successLogWhileUp() << true;
    // Still true after OpenVPN was ended: the verdict is that the tunnel came up during the run,
    // not that it is up now.
    QTest::newRow("OpenVPN 2.6 up, then ended") << successLog() << true;
    QTest::newRow("OpenVPN 2.6 TLS handshake failed") << tlsFailureLog() << false;
    QTest::newRow("OpenVPN for Windows up: CR LF")
        << withCrLf("2026-12-14 05:56:53 Windows version 10.0 (Windows 10 or greater), amd64 executable\n" +
                    successLogWhileUp())
        << true;
    QTest::newRow("OpenVPN for Windows, TLS handshake failed: CR LF") << withCrLf(tlsFailureLog()) << false;
    QTest::newRow("pushed echo, the tunnel then up") << pushedEchoLog() << true;
    // The line ends in the success text but has other text between the timestamp and it, so it
    // must not count. The row above shows the same log accepted once the real line follows.
    QTest::newRow("pushed echo of the success text, the tunnel not yet up")
        << upTo(pushedEchoLog(), "ECHO-PULL:msg Initialization Sequence Completed") << false;
    QTest::newRow("pushed echo, not yet up, CR LF")
        << withCrLf(upTo(pushedEchoLog(), "ECHO-PULL:msg Initialization Sequence Completed")) << false;
    QTest::newRow("remote named after the success text") << remoteNamedSuccessLog() << false;
    const QByteArray stamp = "2026-12-14 05:56:53 ";
    // One line is not enough, even the right one. The next two rows add a second line, after it or
    // before it, and both are accepted.
    QTest::newRow("only the success line") << stamp + "Initialization Sequence Completed\n" << false;
    QTest::newRow("success line then another")
        << stamp + "Initialization Sequence Completed\n" + stamp + "Data Channel: x\n"
        << true;
    QTest::newRow("success line last, no line end")
        << "OpenVPN 2.6.14\n" + stamp + "Initialization Sequence Completed" << true;
    QTest::newRow("success line with microseconds (verb 4), CR LF")
        << QByteArray("x\r\n2026-12-14 05:56:53 us=332584 Initialization Sequence Completed\r\n") << true;
    // This ending is accepted as connected, while other text behind the success text is not, as
    // the row with :1194 shows.
    QTest::newRow("completed with route errors")
        << "x\n" + stamp + "Initialization Sequence Completed With Errors\n"
        << true;
    QTest::newRow("completed with route errors, Windows")
        << withCrLf("x\n" + stamp +
                    "Initialization Sequence Completed With Errors ( see "
                    "http://openvpn.net/faq.html#dhcpclientserv )\n")
        << true;
    QTest::newRow("nothing yet") << QByteArray() << false;
    // From here the refused rows put a line in front, so the log has two lines and the refusal
    // must come from the form of the success line itself.
    QTest::newRow("letter case differs") << "a\n" + stamp + "initialization sequence completed\n" << false;
    QTest::newRow("no timestamp") << QByteArray("a\nInitialization Sequence Completed\n") << false;
    QTest::newRow("date alone") << QByteArray("a\n2026-12-14 Initialization Sequence Completed\n") << false;
    QTest::newRow("text after it") << "a\n" + stamp + "Initialization Sequence Completed:1194\n" << false;
    QTest::newRow("text before it") << "a\n" + stamp + "ECHO:msg Initialization Sequence Completed\n"
                                    << false;
    QTest::newRow("two blanks") << "a\n" + stamp + " Initialization Sequence Completed\n" << false;
    // A lone CR is a line end to the log reader, so a word holding one (which OpenVPN writes as it
    // is) could pass here: the configuration reader refuses such words.
    QTest::newRow("line forged behind a lone CR")
        << "a\n" + stamp + "RESOLVE: Cannot resolve host address: x\r" + stamp +
               "Initialization Sequence Completed\r:1194 (Name or service not known)\n"
        << true;
}

void TestOpenVpnLog::judgesTheLinesOfOneRun() {
    QFETCH(QByteArray, log);
    QFETCH(bool, up);
    QCOMPARE(logReportsConnected(splitLogLines(QString::fromUtf8(log))), up);
}

void TestOpenVpnLog::checkReadsOnlyWhatThisRunAppended_data() {
    QTest::addColumn<QByteArray>("before");   // the log as the start found it
    QTest::addColumn<QByteArray>("appended"); // what this run wrote
    QTest::addColumn<bool>("up");
    QTest::newRow("first run up") << QByteArray() << successLogWhileUp() << true;
    // The file as a whole does hold a success line here, but it lies before the offset and must
    // not count.
    QTest::newRow("earlier success, this run fails") << successLog() << tlsFailureLog() << false;
    QTest::newRow("earlier success, this run wrote nothing yet") << successLog() << QByteArray() << false;
    // The lines of earlier runs must not help either: the part behind the offset has one line, too
    // few for a yes, although the file has many.
    QTest::newRow("earlier success, this run wrote one line")
        << successLog() << QByteArray("2026-12-14 05:56:53 Initialization Sequence Completed\n") << false;
    QTest::newRow("earlier failure, this run up") << tlsFailureLog() << successLogWhileUp() << true;
}

void TestOpenVpnLog::checkReadsOnlyWhatThisRunAppended() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, appended);
    QFETCH(bool, up);
    TunnelFixture f;
    f.write(QStringLiteral("openvpn.log"), before + appended);
    QCOMPARE(tunnelLogSaysConnected(f.ctx.platform, f.ctx.log, f.ctx.tunnel.logPath, before.size()), up);
    QCOMPARE(f.appLogRecords(), QStringList{});
}

void TestOpenVpnLog::checkFallsBackToTheLegacyCodePage() {
    TunnelFixture f;
    // OpenVPN on a Windows system writes paths in the ANSI code page: "José" in code page 1252.
    QByteArray log = successLogWhileUp();
    log.replace("VERIFY KU OK", "Reading C:/Users/Jos\xe9/OpenVPN/config/client.ovpn");
    f.write(QStringLiteral("openvpn.log"), log);

    QVERIFY(tunnelLogSaysConnected(f.ctx.platform, f.ctx.log, f.ctx.tunnel.logPath, 0));
    QCOMPARE(f.platform.callsOf("decodeLegacyCodePage").size(), size_t(1));
    const QStringList records = f.appLogRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY2(records[0].startsWith(QStringLiteral("WARNING - checkvpnlog_isconnect open openvpn.log utf-8 ")),
             qPrintable(records[0]));

    // The same bytes without a success line are judged down after the same fallback.
    log.replace("Initialization Sequence Completed", "Restart pause, 5 second(s)");
    f.write(QStringLiteral("openvpn.log"), log);
    QVERIFY(!tunnelLogSaysConnected(f.ctx.platform, f.ctx.log, f.ctx.tunnel.logPath, 0));
}

void TestOpenVpnLog::checkWithoutLogFailsAndLogsBothReads() {
    TunnelFixture f;
    QVERIFY(!tunnelLogSaysConnected(f.ctx.platform, f.ctx.log, f.ctx.tunnel.logPath, 0));
    const QStringList records = f.appLogRecords();
    QCOMPARE(records.size(), 2);
    QVERIFY2(records[0].startsWith(QStringLiteral("WARNING - checkvpnlog_isconnect open openvpn.log utf-8 ")),
             qPrintable(records[0]));
    QVERIFY2(records[1].startsWith(QStringLiteral("ERROR - checkvpnlog_isconnect open openvpn.log ANSI ")),
             qPrintable(records[1]));
    QVERIFY(records[1].contains(f.ctx.tunnel.logPath));
}

void TestOpenVpnLog::oneReadTakesTheNewestLinesUpToItsLimit_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("lines");
    const QByteArray log = "aaaa\nbbbb\ncccc\n"; // 15 bytes
    const auto lines = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* line : list)
            result << QString::fromLatin1(line);
        return result;
    };
    QTest::newRow("within the limit")
        << log << qint64(0) << qint64(15) << lines({"aaaa\n", "bbbb\n", "cccc\n"});
    QTest::newRow("cut inside a line: from the next line on")
        << log << qint64(0) << qint64(12) << lines({"bbbb\n", "cccc\n"});
    QTest::newRow("cut at a line's start keeps that line")
        << log << qint64(0) << qint64(10) << lines({"bbbb\n", "cccc\n"});
    QTest::newRow("from the start's offset")
        << log << qint64(5) << qint64(100) << lines({"bbbb\n", "cccc\n"});
    QTest::newRow("offset and cut") << log << qint64(5) << qint64(7) << lines({"cccc\n"});
    QTest::newRow("one line longer than the limit") << QByteArray(50, 'x') + "\n"
                                                    << qint64(0) << qint64(10) << QStringList();
    // A cut inside a UTF-8 character drops that character's line, so the rest still reads as UTF-8.
    QTest::newRow("cut inside a character")
        << QByteArray("Jos\xc3\xa9\nok\n") << qint64(0) << qint64(5) << lines({"ok\n"});
}

// A log made large (by a long run or by what a server pushed) costs one bounded read.
void TestOpenVpnLog::oneReadTakesTheNewestLinesUpToItsLimit() {
    QFETCH(QByteArray, log);
    QFETCH(qint64, offset);
    QFETCH(qint64, limit);
    QFETCH(QStringList, lines);
    TunnelFixture f;
    f.write(QStringLiteral("openvpn.log"), log);
    const LogRead read = readLogLines(f.platform, f.ctx.tunnel.logPath, offset, limit);
    QVERIFY(read.ok);
    QVERIFY(!read.utf8Failed);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.fileSize, qint64(log.size()));
}

// OpenVPN appends to the log it opened: emptied in place, the file OpenVPN holds is the one the
// program reads, and OpenVPN's next line lands at its start (no hole, no nameless file growing).
void TestOpenVpnLog::rotatingALogOpenVpnHoldsEmptiesItInPlace() {
    TunnelFixture f;
    const QString path = f.ctx.tunnel.logPath;
    QFile openvpn(path);
    QVERIFY(openvpn.open(QIODevice::Append)); // as OpenVPN's --log-append opens it
    QVERIFY(openvpn.write("a long run\n") > 0 && openvpn.flush());
    QString error;
    QVERIFY2(rotateLog(path, true, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    QVERIFY(!QFileInfo::exists(rotatedLogPath(path)));
    QVERIFY(openvpn.write("next line\n") > 0 && openvpn.flush());
    QFile read(path);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("next line\n"));
}

void TestOpenVpnLog::rotatingALogNoOneHoldsMovesItAside() {
    TunnelFixture f;
    const QString path = f.ctx.tunnel.logPath;
    f.write(QStringLiteral("openvpn.log.1"), "older\n");
    f.write(QStringLiteral("openvpn.log"), "last run\n");
    QString error;
    QVERIFY2(rotateLog(path, false, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
    QFile rotated(rotatedLogPath(path));
    QVERIFY(rotated.open(QIODevice::ReadOnly));
    QCOMPARE(rotated.readAll(), QByteArray("last run\n"));
    // Nothing there: nothing moved, the earlier rotated log kept, and the failure said.
    QVERIFY(!rotateLog(path, false, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo::exists(rotatedLogPath(path)));
}

QTEST_GUILESS_MAIN(TestOpenVpnLog)
#include "test_openvpn_log.moc"
