// The command exchange against the reference region service (127.4.1.x): certificate checks, the
// framing as the service received it, the counted read with the service's quirks and faults, and
// the quit command.

#include "quit_command.h"
#include "service_connection.h"
#include "service_harness.h"
#include "service_protocol.h"

#include <QDir>
#include <QTcpServer>
#include <QtTest>

using namespace service_test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(service::ServiceFault)

namespace {

// Each of the four addresses belongs to one service with a certificate of its own. The services
// share all other data, so a different outcome comes from the certificate.
const QString kGood = QStringLiteral("127.4.1.1");
const QString kOtherCa = QStringLiteral("127.4.1.2");
const QString kExpired = QStringLiteral("127.4.1.3");
const QString kWrongName = QStringLiteral("127.4.1.4");
const QString kNobody = QStringLiteral("127.4.1.9"); // nothing listens here

const QString kGroup = QStringLiteral("Acme");
const QString kPassword = QStringLiteral("Pa55-word!");

QJsonArray devices(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(device(QStringLiteral("Panel%1").arg(i), QStringLiteral("10.8.0.%1").arg(10 + i),
                           QString::number(i % 3), QStringLiteral("Hall %1").arg(i),
                           QStringLiteral("XB^070")));
    return list;
}

QString deviceText(const QJsonArray& list) {
    QString text;
    for (const QJsonValue& v : list) {
        const QJsonObject d = v.toObject();
        text += QStringList{d[QStringLiteral("name")].toString(), d[QStringLiteral("ip")].toString(),
                            d[QStringLiteral("status")].toString(), d[QStringLiteral("remark")].toString(),
                            d[QStringLiteral("model")].toString()}
                    .join(QLatin1Char('-')) +
                QLatin1Char('\n');
    }
    return text;
}

// Group and password are the common ones; the accounts that need others change them after the
// call.
TestAccount account(const QString& user, QJsonArray deviceList, QJsonObject faults = {}) {
    TestAccount a;
    a.group = kGroup;
    a.user = user;
    a.password = kPassword;
    a.devices = std::move(deviceList);
    a.faults = std::move(faults);
    return a;
}

} // namespace

class TestServiceExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void trust_data();
    void trust();
    void unreachableService_data();
    void unreachableService();
    void credentialBytesOnTheWire();
    void countedRead_data();
    void countedRead();
    void quit_data();
    void quit();

private:
    // Path of a file in the tls folder of the demo data, used to choose the CA a client trusts.
    QString tls(const QString& file) const {
        return QDir(m_data.path()).filePath(QStringLiteral("tls/") + file);
    }
    // Maps a test row's address to the service running there, so that the row can look into that
    // service's log. An address without a service gives nullptr, so trust() may only use the four
    // known ones.
    RegionService* service(const QString& ip);

    // Stands before the services so that it is destroyed after them and their folder lasts as long
    // as they do.
    QTemporaryDir m_data;
    RegionService m_good, m_otherCa, m_expired, m_wrongName;
};

RegionService* TestServiceExchange::service(const QString& ip) {
    if (ip == kGood)
        return &m_good;
    if (ip == kOtherCa)
        return &m_otherCa;
    if (ip == kExpired)
        return &m_expired;
    if (ip == kWrongName)
        return &m_wrongName;
    return nullptr;
}

// The data and the accounts are written before the first service starts. The services then run for
// all tests, which is why the tests compare log counts with a value taken beforehand.
void TestServiceExchange::initTestCase() {
    QString error;
    QVERIFY2(makeDemoData(m_data.path(), kGood, &error), qPrintable(error));
    const QJsonArray twelve = devices(12);
    // The group has two characters but six bytes in UTF-8. Only such a name shows whether the
    // lengths in a command count bytes or characters.
    TestAccount chinese = account(QStringLiteral("u"), twelve);
    chinese.group = QString::fromUtf8("中国");
    chinese.password = QStringLiteral("p4ss!");
    TestAccount refused = account(QStringLiteral("refused"), twelve);
    refused.allowed = false;
    // Most accounts differ in one fault of the reply and have the same twelve devices, so their
    // good replies would be equal. "many" has 80 devices to make the reply long. "flood" announces
    // 10 bytes and pads the body with 5 MiB, which is above the limit of 4194304 bytes. "closing"
    // and "slow" apply to both the status and the quit command, as both tests use them.
    const QList<TestAccount> accounts{
        account(QStringLiteral("plain"), twelve),
        account(QStringLiteral("many"), devices(80)),
        account(QStringLiteral("split"), twelve, {{QStringLiteral("splitReply"), QStringLiteral("status")}}),
        account(QStringLiteral("exact"), twelve, {{QStringLiteral("exactContentLength"), true}}),
        account(QStringLiteral("exactOpen"), twelve,
                {{QStringLiteral("exactContentLength"), true}, {QStringLiteral("keepOpen"), true}}),
        account(QStringLiteral("badLength"), twelve,
                {{QStringLiteral("contentLength"), QStringLiteral("12abc")}}),
        account(QStringLiteral("hugeAnnounced"), twelve,
                {{QStringLiteral("contentLength"), QStringLiteral("99999999999")}}),
        account(QStringLiteral("flood"), twelve,
                {{QStringLiteral("contentLength"), QStringLiteral("10")},
                 {QStringLiteral("statusPadding"), 5 * 1024 * 1024}}),
        account(QStringLiteral("closing"), twelve,
                {{QStringLiteral("closeBeforeReply"),
                  QJsonArray{QStringLiteral("status"), QStringLiteral("quit")}}}),
        account(QStringLiteral("slow"), twelve,
                {{QStringLiteral("delay"),
                  QJsonObject{{QStringLiteral("ms"), 2000},
                              {QStringLiteral("on"),
                               QJsonArray{QStringLiteral("status"), QStringLiteral("quit")}}}}}),
        chinese,
        refused,
    };
    QVERIFY(writeAccounts(m_data.path(), accounts));
    // The third argument picks the certificate; folder and accounts are the same for all four
    // services.
    QVERIFY2(m_good.start(kGood, m_data.path(), QStringLiteral("server"), &error), qPrintable(error));
    QVERIFY2(m_otherCa.start(kOtherCa, m_data.path(), QStringLiteral("other-ca-server"), &error),
             qPrintable(error));
    QVERIFY2(m_expired.start(kExpired, m_data.path(), QStringLiteral("expired"), &error), qPrintable(error));
    QVERIFY2(m_wrongName.start(kWrongName, m_data.path(), QStringLiteral("wrong-name"), &error),
             qPrintable(error));
}

// Stops the services while m_data still holds their files.
void TestServiceExchange::cleanupTestCase() {
    m_good.stop();
    m_otherCa.stop();
    m_expired.stop();
    m_wrongName.stop();
}

void TestServiceExchange::trust_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<bool>("accepted");

    QTest::addColumn<service::ServiceFault>("fault"); // what the failed open is diagnosed as

    using F = service::ServiceFault;
    QTest::newRow("trusted") << kGood << "ca.crt" << kServerName << true << F::None;
    QTest::newRow("no name set: the address must be in the certificate") << kGood << "ca.crt"
                                                                         << "" << true << F::None;
    QTest::newRow("certificate from another CA")
        << kOtherCa << "ca.crt" << kServerName << false << F::CertificateUntrusted;
    QTest::newRow("expired certificate")
        << kExpired << "ca.crt" << kServerName << false << F::CertificateDates;
    QTest::newRow("certificate for another name")
        << kWrongName << "ca.crt" << kServerName << false << F::CertificateOtherName;
    QTest::newRow("the client trusts another CA")
        << kGood << "other-ca.crt" << kServerName << false << F::CertificateUntrusted;
    QTest::newRow("the client expects another name")
        << kGood << "ca.crt"
        << "other.pellucor.test" << false << F::CertificateOtherName;
    QTest::newRow("no name set, address not in the certificate") << kWrongName << "ca.crt"
                                                                 << "" << false << F::CertificateOtherName;
}

void TestServiceExchange::trust() {
    QFETCH(QString, ip);
    QFETCH(QString, anchor);
    QFETCH(QString, serverName);
    QFETCH(bool, accepted);
    QFETCH(service::ServiceFault, fault);
    ClientFixture f(ip, tls(anchor));
    for (RegionEndpoint& region : f.ctx.deployment.regions)
        region.serverName = serverName;
    RegionService* server = service(ip);
    const int acceptedBefore = server->entries(QStringLiteral("accepted")).size();
    const int requestsBefore = server->entries(QStringLiteral("request")).size();

    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QCOMPARE(service::openServiceConnection(f.service(), connection, &error), accepted);
    QCOMPARE(connection.openFailure().fault, fault);
    if (accepted) {
        // The connection works: a quit command gets its answer.
        QVERIFY(connection.send(service::commandFor(f.service(), QStringLiteral("/isuserquitcommand"),
                                                    QStringLiteral("pcuserrequest"), kGroup,
                                                    QStringLiteral("plain"), kPassword),
                                &error));
        const service::ConnectionRead read = connection.readOnce(1024);
        QCOMPARE(read.status, service::ConnectionRead::Status::Data);
        QVERIFY(read.data.contains(service::protocol::kQuitSuccessText));
        return;
    }
    QVERIFY(!connection.isOpen());
    QVERIFY2(error.contains(QStringLiteral("TLS handshake failed")), qPrintable(error));
    // The diagnosis shows the TLS errors it was drawn from.
    QVERIFY(!connection.openFailure().evidence.isEmpty());
    for (const QString& seen : connection.openFailure().evidence)
        QVERIFY2(error.contains(seen), qPrintable(seen));
    // The service saw the connection, and not a byte of a request.
    QCOMPARE(server->entries(QStringLiteral("accepted")).size(), acceptedBefore + 1);
    QCOMPARE(server->entries(QStringLiteral("request")).size(), requestsBefore);
    QCOMPARE(connection.send("GET", &error), false);
}

void TestServiceExchange::unreachableService_data() {
    QTest::addColumn<bool>("listening"); // a TCP listener that accepts and never answers
    QTest::addColumn<service::ServiceFault>("fault");
    QTest::addColumn<QString>("evidence");

    QTest::newRow("nothing listens: refused")
        << false << service::ServiceFault::ConnectionRefused << "refused";
    QTest::newRow("no TLS answer within the limit")
        << true << service::ServiceFault::NoAnswer << "TLS handshake timed out";
}

// A service that is down and one that never answers are told apart, with the port named.
void TestServiceExchange::unreachableService() {
    QFETCH(bool, listening);
    QFETCH(service::ServiceFault, fault);
    QFETCH(QString, evidence);
    QTcpServer silent;
    if (listening)
        QVERIFY2(silent.listen(QHostAddress(kNobody), 8092), qPrintable(silent.errorString()));
    ClientFixture f(kNobody, tls(QStringLiteral("ca.crt")), 700ms);
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QVERIFY(!service::openServiceConnection(f.service(), connection, &error));
    const service::ServiceDiagnosis& diagnosis = connection.openFailure();
    QCOMPARE(diagnosis.fault, fault);
    QVERIFY2(diagnosis.evidence.join(QLatin1Char(' ')).contains(evidence, Qt::CaseInsensitive),
             qPrintable(diagnosis.evidence.join(QLatin1Char(' '))));
    QVERIFY2(diagnosis.english.contains(kNobody + QStringLiteral(":8092")), qPrintable(diagnosis.english));
    QVERIFY2(diagnosis.chinese.contains(kNobody + QStringLiteral(":8092")), qPrintable(diagnosis.chinese));
}

void TestServiceExchange::credentialBytesOnTheWire() {
    ClientFixture f(kGood, tls(QStringLiteral("ca.crt")));
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QVERIFY2(service::openServiceConnection(f.service(), connection, &error), qPrintable(error));
    const QString group = QString::fromUtf8("中国");
    QVERIFY(connection.send(service::commandFor(f.service(), QStringLiteral("/isuserstatuscommand"),
                                                QStringLiteral("pcuserrequest"), group, QStringLiteral("u"),
                                                QStringLiteral("p4ss!")),
                            &error));
    RecordingSink sink;
    const QString text = service::receiveReply(f.log, connection, sink);
    QCOMPARE(text, deviceText(devices(12)));

    const QJsonObject request = m_good.entries(QStringLiteral("request")).last();
    QCOMPARE(request[QStringLiteral("requestLine")].toString(),
             QStringLiteral("GET https://127.4.1.1:8092/isuserstatuscommand HTTP/1.1"));
    QCOMPARE(request[QStringLiteral("headers")].toArray(),
             (QJsonArray{QStringLiteral("Host:127.4.1.1"), QStringLiteral("Connection: close ")}));
    QCOMPARE(request[QStringLiteral("bodyPrefix")].toString(), QStringLiteral("pcuserrequest+6+1+5+"));
    // The prefix, six bytes of group, one of user, five of password, and the LF the service found
    // exactly where the lengths put it.
    QCOMPARE(request[QStringLiteral("bodyBytes")].toInt(), 20 + 6 + 1 + 5 + 1);
    QCOMPARE(request[QStringLiteral("group")].toString(), group);
    QCOMPARE(request[QStringLiteral("outcome")].toString(), QStringLiteral("devices"));
    QVERIFY(!readFile(m_good.logPath()).contains("p4ss!"));
}

void TestServiceExchange::countedRead_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("networkMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("logLine"); // the one line PLR.log must hold, or empty for none

    // The rows end in three ways: a text with nothing else, an empty text with a message and a log
    // line, or an empty text with a log line only.
    const QStringList none;
    const QStringList receiveError{QStringLiteral("Receive Data Error!")};
    const QString closed = QStringLiteral(" - WARNING - recvall(): No recv date");
    const QString twelve = deviceText(devices(12));
    QTest::newRow("one read") << "plain" << 5000 << twelve << none << "";
    QTest::newRow("several reads") << "many" << 5000 << deviceText(devices(80)) << none << "";
    QTest::newRow("split over two writes") << "split" << 5000 << twelve << none << "";
    // An answer about an unknown user is a normal reply to the read. It comes back as text, and it
    // is up to the caller to tell it from a device list.
    QTest::newRow("unknown user") << "nobody" << 5000 << "user does not exist\n" << none << "";
    // The read goes on after exactly Content-Length bytes and waits for more. When the service
    // closes at that point, the result is a receive error and an empty text, although the whole
    // body had arrived.
    QTest::newRow("body exactly Content-Length, service closes")
        << "exact" << 5000 << "" << receiveError << closed;
    // The same reply with the connection kept open: the read waits until its limit, and the
    // timeout is logged without a message. The limit of 600 ms keeps this wait short.
    QTest::newRow("body exactly Content-Length, service stays")
        << "exactOpen" << 600 << "" << none << " - ERROR - recvall() :read timed out";
    // "12abc" is turned down as a whole and not read as 12.
    QTest::newRow("Content-Length not a number")
        << "badLength" << 5000 << "" << none
        << " - ERROR - recvall() :no usable Content-Length in the reply header";
    // The value does not fit into 32 bits, so it must be read as a larger number to be compared
    // with the limit and printed in full.
    QTest::newRow("Content-Length beyond the limit")
        << "hugeAnnounced" << 5000 << "" << none
        << " - ERROR - recvall() :Content-Length 99999999999 exceeds the limit of 4194304 bytes";
    // The header announces 10 bytes, so the announced length alone would pass. The limit also
    // applies to the bytes that really arrive, which are over 5242880 here.
    QTest::newRow("body beyond the limit")
        << "flood" << 5000 << "" << none
        << " - ERROR - recvall() :reply body exceeds the limit of 4194304 bytes";
    QTest::newRow("closed before the reply") << "closing" << 5000 << "" << receiveError << closed;
    // The service waits 2000 ms and the client 600 ms, so the read gives up first. Unlike a closed
    // connection, this shows no message.
    QTest::newRow("no reply in time")
        << "slow" << 600 << "" << none << " - ERROR - recvall() :read timed out";
}

void TestServiceExchange::countedRead() {
    QFETCH(QString, user);
    QFETCH(int, networkMs);
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    QFETCH(QString, logLine);
    ClientFixture f(kGood, tls(QStringLiteral("ca.crt")), std::chrono::milliseconds(networkMs));
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QVERIFY2(service::openServiceConnection(f.service(), connection, &error), qPrintable(error));
    QVERIFY(connection.send(service::commandFor(f.service(), QStringLiteral("/isuserstatuscommand"),
                                                QStringLiteral("pcuserrequest"), kGroup, user, kPassword),
                            &error));
    RecordingSink sink;
    QCOMPARE(service::receiveReply(f.log, connection, sink), text);
    QCOMPARE(sink.english, messages);
    if (!messages.isEmpty())
        QCOMPARE(sink.chinese, QStringList{QString::fromUtf8("接受数据错误!")});
    const QStringList lines = f.logLines();
    if (logLine.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].endsWith(logLine), qPrintable(lines[0]));
    }
}

// Region 0 is the running service, region 1 is pointed at an address without a listener, and 3
// lies outside the table.
void TestServiceExchange::quit_data() {
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("networkMs");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("chinese"); // messages shown, Chinese texts
    QTest::addColumn<QStringList>("english");

    QTest::newRow("confirmed") << 0 << "plain" << kPassword << 5000 << true
                               << QStringList{QString::fromUtf8("退出成功!")}
                               << QStringList{QStringLiteral("Sign Out Success!")};
    // A wrong password and a refused account end alike, so the message does not say which it was.
    QTest::newRow("wrong password") << 0 << "plain"
                                    << "nope" << 5000 << false << QStringList{QString::fromUtf8("退出失败!")}
                                    << QStringList{QStringLiteral("Sign Out Failed!")};
    QTest::newRow("refused account") << 0 << "refused" << kPassword << 5000 << false
                                     << QStringList{QString::fromUtf8("退出失败!")}
                                     << QStringList{QStringLiteral("Sign Out Failed!")};
    // The quit command's receive error is written with "接收", unlike the other exchanges.
    QTest::newRow("closed without a reply")
        << 0 << "closing" << kPassword << 5000 << false << QStringList{QString::fromUtf8("接收数据错误!")}
        << QStringList{QStringLiteral("Receive Data Error!")};
    // A timeout counts as a failed sign-out, while a connection closed without a reply, in the row
    // above, is reported as a receive error.
    QTest::newRow("no reply in time")
        << 0 << "slow" << kPassword << 600 << false << QStringList{QString::fromUtf8("退出失败!")}
        << QStringList{QStringLiteral("Sign Out Failed!")};
    QTest::newRow("service unreachable")
        << 1 << "plain" << kPassword << 5000 << false << QStringList{QString::fromUtf8("连接失败!")}
        << QStringList{QStringLiteral("Socket Connect Error!")};
    // Nothing is shown for such a region: the test stops at the index check and sends no command.
    QTest::newRow("region outside the table")
        << 3 << "plain" << kPassword << 5000 << false << QStringList() << QStringList();
}

void TestServiceExchange::quit() {
    QFETCH(int, region);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, networkMs);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, chinese);
    QFETCH(QStringList, english);
    ClientFixture f(kGood, tls(QStringLiteral("ca.crt")), std::chrono::milliseconds(networkMs));
    f.ctx.deployment.regions[1].serviceAddress = kNobody;
    f.ctx.session.serviceAddress = QStringLiteral("before");
    const int requestsBefore = m_good.entries(QStringLiteral("request")).size();

    RecordingSink sink;
    // As the sign-out does: a region outside the table sends nothing.
    QCOMPARE(service::isRegionIndex(region), region != 3);
    QCOMPARE(f.ctx.session.chooseRegion(f.ctx.deployment, region), region != 3);
    if (service::isRegionIndex(region))
        QCOMPARE(service::sendQuitCommand(f.service(), LoginAccount{kGroup, user, password}, sink),
                 confirmed);
    QCOMPARE(sink.chinese, chinese);
    QCOMPARE(sink.english, english);
    QCOMPARE(f.ctx.session.serviceAddress, region == 3
                                               ? QStringLiteral("before")
                                               : f.ctx.deployment.regions[size_t(region)].serviceAddress);

    const QList<QJsonObject> requests = m_good.entries(QStringLiteral("request"));
    if (region != 0) {
        QCOMPARE(requests.size(), requestsBefore);
        return;
    }
    QCOMPARE(requests.size(), requestsBefore + 1);
    QCOMPARE(requests.last()[QStringLiteral("path")].toString(), QStringLiteral("/isuserquitcommand"));
    QCOMPARE(requests.last()[QStringLiteral("verb")].toString(), QStringLiteral("pcuserrequest"));
    QCOMPARE(requests.last()[QStringLiteral("user")].toString(), user);
}

// Runs without a display. The .moc include has to follow in this source file because the Q_OBJECT
// class is defined here.
QTEST_GUILESS_MAIN(TestServiceExchange)
#include "test_service_exchange.moc"
