// Provisioning against the reference region service (127.4.2.x): the five files land byte-exact,
// the client configuration gets its four lines, and every failure of the activation and the
// fetches ends as the failure table says, with the slots and files it leaves behind.

#include "message_sink.h"
#include "provisioning.h"
#include "service_diagnosis.h"
#include "service_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace service_test;

namespace {

// The reference service with the good certificate listens here, and makeDemoData() gets the same
// address. The service at kOtherCa serves the same data folder with the certificate
// "other-ca-server", so a client that trusts tls/ca.crt fails the handshake there.
const QString kGood = QStringLiteral("127.4.2.1");
const QString kOtherCa = QStringLiteral("127.4.2.2");
const QString kGroup = QStringLiteral("Acme");
const QString kPassword = QStringLiteral("S3cret-pw");
// Names the folder certs/nolf-client that initTestCase() builds. The user "nolf" is given this
// certificate, and slots 2 and 3 are then saved as nolf-client.crt and nolf-client.key.
const QString kNoLfCert = QStringLiteral("nolf-client");

// The saved names in slot order, and the files of the data folder they come from.
const QStringList kSavedNames{QStringLiteral("ca.crt"), QStringLiteral("ta.key"), QStringLiteral("%1.crt"),
                              QStringLiteral("%1.key"), QStringLiteral("client.ovpn")};
// Both lists share one index, the slot, so an entry may not move in one list alone. Slot 2 is
// stored as client.crt and saved as demo-client.crt, while slots 0, 1 and 4 have the same name on
// both sides.
const QStringList kStoredNames{QStringLiteral("ca.crt"), QStringLiteral("ta.key"),
                               QStringLiteral("client.crt"), QStringLiteral("client.key"),
                               QStringLiteral("client.ovpn")};

// Copies the list entry first because replace() works in place. Slot 2 with "demo-client" gives
// "demo-client.crt"; slot 0 has no %1 and comes back as "ca.crt". With arg() in place of
// replace(), Qt would print a warning for the names without a placeholder.
QString savedName(int slot, const QString& certName) {
    return QString(kSavedNames[slot]).replace(QStringLiteral("%1"), certName);
}

// Leaves certName and allowed at the defaults of TestAccount; the callers that need another
// certificate or a refusal set these fields afterwards. The tests expect the demo certificate for
// an account left as it is.
TestAccount account(const QString& user, QJsonObject faults = {}) {
    TestAccount a;
    a.group = kGroup;
    a.user = user;
    a.password = kPassword;
    a.faults = std::move(faults);
    return a;
}

// Builds one fault with a list of the exchanges it applies to: faultOn("closeBeforeReply",
// "file3") gives {"closeBeforeReply": ["file3"]}.
QJsonObject faultOn(const char* fault, const char* target) {
    return {{QLatin1String(fault), QJsonArray{QLatin1String(target)}}};
}

// The delay of 2000 ms has to stay well above the 600 ms network limit of the rows that use it, or
// the client would get its reply before its read times out.
QJsonObject delayOn(const char* target) {
    return {
        {QStringLiteral("delay"), QJsonObject{{QStringLiteral("ms"), 2000},
                                              {QStringLiteral("on"), QJsonArray{QLatin1String(target)}}}}};
}

// Puts the name among the faults, unlike TestAccount::certName, which names a folder that exists
// under certs/. The names passed here have no folder, as the client must turn them down before it
// fetches a file.
QJsonObject certNameFault(const QString& name) {
    return {{QStringLiteral("certName"), name}};
}

enum class Setup { None, DirectoryAtCaCrt, DirectoryAtClientConfig, FileInPlaceOfFolder };

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(service::ServiceFault)

class TestProvisioning : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the tests and cleanupTestCase() after them, and calls a slot
    // ending in _data to fill the rows of the test it is named after. The services keep running
    // from test to test, so their request logs grow and a test may count only its own entries.
    void initTestCase();
    void cleanupTestCase();
    void provisionsFiveFiles();
    void secondProvisioningOverwrites();
    void configurationWithoutFinalLineEnd();
    void failures_data();
    void failures();
    void refusedContent_data();
    void refusedContent();
    void failureRemovesItsFilesBeforeItsMessage();
    void lineBreakBeforeTheAddedLines_data();
    void lineBreakBeforeTheAddedLines();

private:
    // A client whose OpenVPN root is "tools/Open VPN" in a fresh install root (nothing of it exists).
    std::unique_ptr<ClientFixture> client(const QString& ip = kGood, int networkMs = 5000) const;
    QString target(const ClientFixture& f) const {
        return service::configFolderFor(f.ctx.paths.openVpnFolder);
    }
    // The login's provisioning for `user` of the demo group into the config folder.
    bool provision(ClientFixture& f, const QString& user, const QString& password, service::MessageSink& sink,
                   QList<WrittenFile>* written = nullptr,
                   service::ServiceDiagnosis* diagnosis = nullptr) const {
        return service::provisionCredentials(f.service(), f.log, LoginAccount{kGroup, user, password},
                                             f.ctx.paths.openVpnFolder, target(f), sink,
                                             f.ctx.session.provisionedFiles, written, diagnosis);
    }
    QByteArray expectedFile(const ClientFixture& f, const QString& certName, int slot) const;
    void checkFiles(const ClientFixture& f, const QString& certName, int count) const;

    // Declared before the services, so it is destroyed after them and the folder they serve
    // outlives both objects.
    QTemporaryDir m_data;
    RegionService m_good, m_otherCa;
};

// The order matters: the demo data comes first because the other certificates are copies of it,
// then the accounts that refer to these certificates, and last the services, which start on a
// complete folder.
void TestProvisioning::initTestCase() {
    QString error;
    QVERIFY2(makeDemoData(m_data.path(), kGood, &error), qPrintable(error));
    // A second certificate whose client configuration has no final line end.
    const QDir data(m_data.path());
    // The folder has to exist before the loop writes into it. mkpath() also succeeds for a folder
    // that is already there.
    QVERIFY(data.mkpath(QStringLiteral("certs/") + kNoLfCert));
    for (const QString& file : kStoredNames) {
        QByteArray bytes = readFile(data.filePath(QStringLiteral("certs/demo-client/") + file));
        // trimmed() takes white space off both ends, so the last byte left belongs to the text of
        // the last line. That is the case in which added lines would run into it.
        if (file == QStringLiteral("client.ovpn"))
            bytes = bytes.trimmed();
        QVERIFY(writeFile(data.filePath(QStringLiteral("certs/%1/%2").arg(kNoLfCert, file)), bytes));
    }
    // The account needs its own certName; without it the user would be served the demo
    // certificate, whose configuration was not trimmed.
    TestAccount noLf = account(QStringLiteral("nolf"));
    noLf.certName = kNoLfCert;
    TestAccount refused = account(QStringLiteral("refused"));
    refused.allowed = false;
    // The test rows find these accounts by user name. A fault on "activation" hits the reply that
    // brings the certificate name; "file1" to "file5" are the fetches counted from 1, so "file3"
    // is slot 2. The users from "dotdot" to "crlf" each get a name that breaks the rule of a plain
    // file name in a different way: a path separator, a drive colon, nothing at all, a blank, a
    // quote or a control character.
    QList<TestAccount> accounts{
        account(QStringLiteral("ok")),
        noLf,
        refused,
        account(QStringLiteral("slowName"), delayOn("activation")),
        account(QStringLiteral("closeName"), faultOn("closeBeforeReply", "activation")),
        account(QStringLiteral("noHeaderName"), faultOn("noHeaderEnd", "activation")),
        account(QStringLiteral("dotdot"), certNameFault(QStringLiteral("../evil"))),
        account(QStringLiteral("slash"), certNameFault(QStringLiteral("sub/evil"))),
        account(QStringLiteral("backslash"), certNameFault(QStringLiteral("sub\\evil"))),
        account(QStringLiteral("colon"), certNameFault(QStringLiteral("C:evil"))),
        account(QStringLiteral("emptyName"), certNameFault(QString())),
        account(QStringLiteral("blank"), certNameFault(QStringLiteral("demo client"))),
        account(QStringLiteral("quote"), certNameFault(QStringLiteral("demo\"client"))),
        account(QStringLiteral("crlf"), certNameFault(QStringLiteral("demo-client\r"))),
        account(QStringLiteral("noHeader1"), faultOn("noHeaderEnd", "file1")),
        account(QStringLiteral("slow2"), delayOn("file2")),
        account(QStringLiteral("close3"), faultOn("closeBeforeReply", "file3")),
        account(QStringLiteral("close5"), faultOn("closeBeforeReply", "file5")),
    };
    // Certificates whose files hold something else than they must, one file each; the user has the
    // certificate's name.
    const QByteArray caPem = readFile(data.filePath(QStringLiteral("certs/demo-client/ca.crt")));
    // Used twice below: whole as the wrong kind of PEM file for "bad-crt", and with a line in
    // front of it for "bad-key".
    const QByteArray keyPem = readFile(data.filePath(QStringLiteral("certs/demo-client/client.key")));
    const QByteArray ovpn = readFile(data.filePath(QStringLiteral("certs/demo-client/client.ovpn")));
    // Each entry is a certificate name, the stored file to replace and its new content. The bad
    // files stay close to good ones: "bad-ca" still holds the real certificate between its tags,
    // and "bad-ta" is a well-formed PEM file of another kind. A check that only looks for some PEM
    // block would accept them.
    const QList<QPair<QString, QPair<QString, QByteArray>>> hostile{
        {QStringLiteral("hostile-ovpn"), {kStoredNames[4], ovpn + "script-security 2\nup /tmp/evil.sh\n"}},
        {QStringLiteral("include-ca"), {kStoredNames[4], ovpn + "config \"/tmp/evil/ca.crt\"\n"}},
        {QStringLiteral("bad-ca"),
         {kStoredNames[0], "script-security 2\nup /tmp/evil.sh\n<ca>\n" + caPem + "</ca>\n"}},
        {QStringLiteral("bad-ta"), {kStoredNames[1], caPem}},
        {QStringLiteral("bad-crt"), {kStoredNames[2], keyPem}},
        {QStringLiteral("bad-key"), {kStoredNames[3], "up /tmp/evil.sh\n" + keyPem}},
    };
    for (const auto& [certName, replaced] : hostile) {
        QVERIFY(data.mkpath(QStringLiteral("certs/") + certName));
        for (const QString& file : kStoredNames) {
            // Swaps one file and copies the other four from the demo certificate. The fetches
            // before the bad file therefore succeed, and the refusal can be put down to that one
            // slot.
            const QByteArray bytes =
                file == replaced.first ? replaced.second
                                       : readFile(data.filePath(QStringLiteral("certs/demo-client/") + file));
            QVERIFY(writeFile(data.filePath(QStringLiteral("certs/%1/%2").arg(certName, file)), bytes));
        }
        // User and certificate share the name, so refusedContent() can use one column both to log
        // in and to work out the saved names.
        TestAccount a = account(certName);
        a.certName = certName;
        accounts.append(a);
    }
    // Has to follow the loop above, which is still adding accounts to the list.
    QVERIFY(writeAccounts(m_data.path(), accounts));
    // Both services serve the same folder and accounts and differ in address and certificate only.
    // A failure at kOtherCa is thus caused by the certificate and not by the data.
    QVERIFY2(m_good.start(kGood, m_data.path(), QStringLiteral("server"), &error), qPrintable(error));
    QVERIFY2(m_otherCa.start(kOtherCa, m_data.path(), QStringLiteral("other-ca-server"), &error),
             qPrintable(error));
}

void TestProvisioning::cleanupTestCase() {
    // Ends the services while their data folder still exists; m_data removes it later, when the
    // test object is destroyed.
    m_good.stop();
    m_otherCa.stop();
}

std::unique_ptr<ClientFixture> TestProvisioning::client(const QString& ip, int networkMs) const {
    auto f = std::make_unique<ClientFixture>(ip, QDir(m_data.path()).filePath(QStringLiteral("tls/ca.crt")),
                                             std::chrono::milliseconds(networkMs));
    f->ctx.paths.openVpnFolder = f->path(QStringLiteral("tools/Open VPN"));
    f->ctx.session.provisionedFiles =
        ProvisionedFiles{QStringLiteral("earlier0"), QStringLiteral("earlier1"), QStringLiteral("earlier2"),
                         QStringLiteral("earlier3"), QStringLiteral("earlier4"), {}};
    return f;
}

QByteArray TestProvisioning::expectedFile(const ClientFixture& f, const QString& certName, int slot) const {
    QByteArray bytes = readFile(
        QDir(m_data.path()).filePath(QStringLiteral("certs/%1/%2").arg(certName, kStoredNames[slot])));
    if (slot == 4)
        bytes = service::clientConfigWithAdditions(bytes, f.ctx.paths.openVpnFolder, certName);
    return bytes;
}

// The first `count` files are in place byte for byte; the others were not written.
void TestProvisioning::checkFiles(const ClientFixture& f, const QString& certName, int count) const {
    // With a count of 4, slots 0 to 3 must be files with the right bytes and client.ovpn must be
    // absent. With 0 nothing may be left under the five names.
    for (int slot = 0; slot < 5; ++slot) {
        const QString path = target(f) + QLatin1Char('/') + savedName(slot, certName);
        if (slot < count) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            QCOMPARE(readFile(path), expectedFile(f, certName, slot));
        } else {
            // Tests for existence of any kind, so a directory under a saved name counts as left
            // behind too.
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        }
    }
}

// The full good path: result, messages, log, files, slots, permissions and the requests as the
// service saw them.
void TestProvisioning::provisionsFiveFiles() {
    const auto f = client();
    // The service log also holds the requests of other tests, so the count is taken before the
    // provisioning and used below to cut them off.
    const int before = m_good.entries(QStringLiteral("request")).size();
    RecordingSink sink;
    QVERIFY(provision(*f, QStringLiteral("ok"), kPassword, sink));
    QCOMPARE(sink.english, QStringList());
    QCOMPARE(f->logLines(), QStringList());

    checkFiles(*f, kDemoCertName, 5);
    QStringList saved;
    for (int slot = 0; slot < 5; ++slot)
        saved << target(*f) + QLatin1Char('/') + savedName(slot, kDemoCertName);
    // The slots must hold full paths in the order of the fetches, not bare file names.
    QCOMPARE(f->ctx.session.provisionedFiles.inFetchOrder(), saved);
    // "client.ovpn" ends with the four lines, quoted forward-slash paths, three blanks before the 1.
    const QString folder = f->path(QStringLiteral("tools/Open VPN/config"));
    // Written out as literal text, so it does not depend on the function that makes the lines. The
    // part before the four lines is compared by checkFiles().
    QVERIFY(readFile(saved[4]).endsWith(
        QStringLiteral("ca \"%1/ca.crt\"\r\ncert \"%1/demo-client.crt\"\r\n"
                       "key \"%1/demo-client.key\"\r\ntls-auth \"%1/ta.key\"   1\r\n")
            .arg(folder)
            .toUtf8()));
    // Every credential file is readable by its owner only (a client configuration may hold a key).
    for (int slot = 0; slot < 5; ++slot)
        QCOMPARE(QFileInfo(saved[slot]).permissions() & 0x0077, QFileDevice::Permissions());

    // One activation and five file requests, in order, on one connection.
    const QList<QJsonObject> requests = m_good.entries(QStringLiteral("request")).mid(before);
    QCOMPARE(requests.size(), 6);
    // On the wire each file name starts with the certificate name with nothing between them, so
    // ca.crt is asked for as /demo-clientca.crt. On disk slots 0, 1 and 4 are saved without it.
    const QStringList paths{QStringLiteral("/isusercommand"),     QStringLiteral("/demo-clientca.crt"),
                            QStringLiteral("/demo-clientta.key"), QStringLiteral("/demo-client.crt"),
                            QStringLiteral("/demo-client.key"),   QStringLiteral("/demo-client.ovpn")};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(requests[i][QStringLiteral("path")].toString(), paths[i]);
        // The same peer in all six entries is the sign of a single connection; a new connection
        // for a file would show up as another peer.
        QCOMPARE(requests[i][QStringLiteral("peer")], requests[0][QStringLiteral("peer")]);
        // The headers are compared exactly, with no blank after "Host:" and one after "close".
        // Tidying either up would change what is sent.
        QCOMPARE(requests[i][QStringLiteral("headers")].toArray(),
                 (QJsonArray{QStringLiteral("Host:127.4.2.1"), QStringLiteral("Connection: close ")}));
    }
    // The three numbers are lengths: "Acme" has 4 bytes, "ok" has 2 and "S3cret-pw" has 9.
    QCOMPARE(requests[0][QStringLiteral("bodyPrefix")].toString(), QStringLiteral("requestactivate+4+2+9+"));
    QCOMPARE(requests[1][QStringLiteral("requestLine")].toString(),
             QStringLiteral("GET https://127.4.2.1:8092/demo-clientca.crt HTTP/1.1"));
    // The credentials travel with the activation only; a file request has no command body.
    QVERIFY(!requests[1].contains(QStringLiteral("bodyPrefix")));
}

void TestProvisioning::secondProvisioningOverwrites() {
    const auto f = client();
    // Nothing of the folder exists in a fresh fixture, so it is made here for the files that are
    // to be overwritten.
    QVERIFY(QDir().mkpath(target(*f)));
    // Longer than any real file: a write that did not replace would leave its tail.
    for (int slot = 0; slot < 5; ++slot)
        QVERIFY(writeFile(target(*f) + QLatin1Char('/') + savedName(slot, kDemoCertName),
                          QByteArray(20000, 'x')));
    RecordingSink sink;
    // The first run replaces the long files of x, the second one the files of the first. Both must
    // succeed without a message, and the bytes are checked after the second.
    QVERIFY(provision(*f, QStringLiteral("ok"), kPassword, sink));
    QVERIFY(provision(*f, QStringLiteral("ok"), kPassword, sink));
    QCOMPARE(sink.english, QStringList());
    checkFiles(*f, kDemoCertName, 5);
}

void TestProvisioning::configurationWithoutFinalLineEnd() {
    const auto f = client();
    RecordingSink sink;
    QVERIFY(provision(*f, QStringLiteral("nolf"), kPassword, sink));
    const QByteArray ovpn = readFile(target(*f) + QStringLiteral("/client.ovpn"));
    // The "ca" line starts a line of its own: run into "verb 3" OpenVPN 2.6 would refuse it.
    QVERIFY(ovpn.contains("\nverb 3\r\nca \"" + target(*f).toUtf8() + "/ca.crt\"\r\n"));
    // Also shows that the saved names follow the certificate: slots 2 and 3 are looked for as
    // nolf-client.crt and nolf-client.key.
    checkFiles(*f, kNoLfCert, 5);
}

void TestProvisioning::failures_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("networkMs");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("logLine"); // the start of the one line PLR.log must hold after its level
    QTest::addColumn<int>("slotsSet");    // slots that now name a written file; the rest keep theirs
    QTest::addColumn<int>("files");       // files on disk afterwards, in slot order
    QTest::addColumn<bool>("folder");     // whether the config folder exists afterwards
    QTest::addColumn<service::ServiceFault>("fault"); // what the failure is diagnosed as

    const QStringList none;
    const QStringList receiveError{QStringLiteral("Receive Data Error!")};
    const QStringList getFileError{QStringLiteral("Get File Error!")};
    const Setup plain = Setup::None;
    QTest::newRow("connection cannot be opened (another CA)")
        << kOtherCa << "ok" << kPassword << 5000 << plain << false
        << QStringList{QStringLiteral("Socket Connect Error!")}
        << QString::fromUtf8("ERROR - getcert—sock.connect: TLS handshake failed") << 0 << 0 << false
        << service::ServiceFault::CertificateUntrusted;
    QTest::newRow("activation read times out")
        << kGood << "slowName" << kPassword << 600 << plain << false
        << QStringList{QStringLiteral("Get Cert Name Error!")}
        << QString::fromUtf8("ERROR - getcert——getname——error:read timed out") << 0 << 0 << false
        << service::ServiceFault::None;
    QTest::newRow("activation read returns no data")
        << kGood << "closeName" << kPassword << 5000 << plain << false
        << QStringList{QStringLiteral("No Receive Data From Sever!")} << "" << 0 << 0 << false
        << service::ServiceFault::None;
    QTest::newRow("activation reply has no header end")
        << kGood << "noHeaderName" << kPassword << 5000 << plain << false << receiveError
        << "WARNING - getname " << 0 << 0 << false << service::ServiceFault::None;
    QTest::newRow("refusal") << kGood << "refused" << kPassword << 5000 << plain << false
                             << QStringList{QStringLiteral("User Information Error!")} << "" << 0 << 0
                             << false << service::ServiceFault::AccountRefused;
    QTest::newRow("wrong password is a refusal")
        << kGood << "ok"
        << "wrong" << 5000 << plain << false << QStringList{QStringLiteral("User Information Error!")} << ""
        << 0 << 0 << false << service::ServiceFault::AccountRefused;
    for (const char* user :
         {"dotdot", "slash", "backslash", "colon", "emptyName", "blank", "quote", "crlf"}) {
        QTest::addRow("certificate name not a plain file name: %s", user)
            << kGood << user << kPassword << 5000 << plain << false << receiveError << "" << 0 << 0 << false
            << service::ServiceFault::None;
    }
    QTest::newRow("target folder cannot be created")
        << kGood << "ok" << kPassword << 5000 << Setup::FileInPlaceOfFolder << false << none
        << "ERROR - getcert - get cert key :" << 0 << 0 << false << service::ServiceFault::None;
    QTest::newRow("first file without header end")
        << kGood << "noHeader1" << kPassword << 5000 << plain << false << getFileError << "" << 0 << 0 << true
        << service::ServiceFault::None;
    QTest::newRow("first file cannot be written")
        << kGood << "ok" << kPassword << 5000 << Setup::DirectoryAtCaCrt << false
        << QStringList{QStringLiteral("Please Modify the Path Permissions")} << "" << 0 << 0 << true
        << service::ServiceFault::None;
    // A failed provisioning removes what it wrote; a slot names only a file this login wrote.
    QTest::newRow("second fetch times out")
        << kGood << "slow2" << kPassword << 600 << plain << false << getFileError << "" << 1 << 0 << true
        << service::ServiceFault::None;
    QTest::newRow("third fetch fails: slots 2 to 4 untouched")
        << kGood << "close3" << kPassword << 5000 << plain << false << getFileError << "" << 2 << 0 << true
        << service::ServiceFault::None;
    // OpenVPN would start on whatever "client.ovpn" is there: all five files must be this login's.
    QTest::newRow("fifth fetch fails") << kGood << "close5" << kPassword << 5000 << plain << false
                                       << getFileError << "" << 4 << 0 << true << service::ServiceFault::None;
    QTest::newRow("fifth file cannot be written (a folder in its place)")
        << kGood << "ok" << kPassword << 5000 << Setup::DirectoryAtClientConfig << false
        << QStringList{QStringLiteral("Please Modify the Path Permissions")} << "" << 4 << 0 << true
        << service::ServiceFault::None;
}

void TestProvisioning::failures() {
    QFETCH(QString, ip);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, networkMs);
    QFETCH(Setup, setup);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(QString, logLine);
    QFETCH(int, slotsSet);
    QFETCH(int, files);
    QFETCH(bool, folder);
    QFETCH(service::ServiceFault, fault);

    const auto f = client(ip, networkMs);
    if (setup == Setup::FileInPlaceOfFolder)
        QVERIFY(writeFile(f->path(QStringLiteral("tools")), "a file where a folder must go"));
    if (setup == Setup::DirectoryAtCaCrt)
        QVERIFY(QDir().mkpath(target(*f) + QStringLiteral("/ca.crt")));
    if (setup == Setup::DirectoryAtClientConfig)
        QVERIFY(QDir().mkpath(target(*f) + QStringLiteral("/client.ovpn/held")));

    RecordingSink sink;
    service::ServiceDiagnosis diagnosis;
    QCOMPARE(provision(*f, user, password, sink, nullptr, &diagnosis), result);
    QCOMPARE(sink.english, messages);
    QCOMPARE(diagnosis.fault, fault);
    QVERIFY(!diagnosisLogLine(diagnosis).contains(password));

    const QStringList lines = f->logLines();
    if (logLine.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral(" - ") + ClientFixture::asLogged(logLine)),
                 qPrintable(lines[0]));
    }
    QVERIFY(!readFile(f->log.filePath()).contains(password.toUtf8()));

    for (int slot = 0; slot < 5; ++slot) {
        const QString expected = slot < slotsSet
                                     ? target(*f) + QLatin1Char('/') + savedName(slot, kDemoCertName)
                                     : QStringLiteral("earlier%1").arg(slot);
        QCOMPARE(f->ctx.session.provisionedFiles.inFetchOrder().at(slot), expected);
    }
    QCOMPARE(QFileInfo(target(*f)).isDir(), folder);
    if (folder && setup == Setup::None)
        checkFiles(*f, kDemoCertName, files);
    if (setup == Setup::DirectoryAtClientConfig) {
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY(!QFileInfo::exists(target(*f) + QLatin1Char('/') + savedName(slot, kDemoCertName)));
        QVERIFY(QFileInfo(target(*f) + QStringLiteral("/client.ovpn/held")).isDir());
    }
    // Nothing escaped the config folder.
    QVERIFY(!QFileInfo::exists(f->path(QStringLiteral("tools/evil"))));
    QVERIFY(!QFileInfo::exists(f->path(QStringLiteral("tools/Open VPN/evil.crt"))));
}

void TestProvisioning::refusedContent_data() {
    QTest::addColumn<QString>("certName");
    QTest::addColumn<int>("refusedSlot");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("check"); // what the diagnosis says the check refused

    const QString notCredential =
        QStringLiteral("ERROR - getfile refused %1: not the credential file it must be");
    QTest::newRow("client configuration running a program")
        << "hostile-ovpn" << 4 << "ERROR - getfile refused the client configuration: script-security"
        << "\"script-security\" is not allowed";
    QTest::newRow("client configuration including a file")
        << "include-ca" << 4 << "ERROR - getfile refused the client configuration: config"
        << "\"config\" is not allowed";
    QTest::newRow("CA certificate holding configuration lines")
        << "bad-ca" << 0 << notCredential.arg(QStringLiteral("ca.crt")) << "not certificates alone";
    QTest::newRow("a certificate as the TLS-auth key")
        << "bad-ta" << 1 << notCredential.arg(QStringLiteral("ta.key")) << "not an OpenVPN static key alone";
    QTest::newRow("a key as the client certificate")
        << "bad-crt" << 2 << notCredential.arg(QStringLiteral("bad-crt.crt")) << "not certificates alone";
    QTest::newRow("a client key with a line before it")
        << "bad-key" << 3 << notCredential.arg(QStringLiteral("bad-key.key")) << "not a private key alone";
}

// A file that is not what it must be is never written, and ends the provisioning as a failed fetch
// does; a refused client configuration fails the whole provisioning, where a client configuration
// that only failed to arrive does not.
void TestProvisioning::refusedContent() {
    QFETCH(QString, certName);
    QFETCH(int, refusedSlot);
    QFETCH(QString, logLine);
    QFETCH(QString, check);
    const auto f = client();
    RecordingSink sink;
    service::ServiceDiagnosis diagnosis;
    QVERIFY(!provision(*f, certName, kPassword, sink, nullptr, &diagnosis));
    QCOMPARE(sink.english, QStringList{QStringLiteral("Get File Error!")});
    // The diagnosis names the file and the check, and quotes nothing of what was served.
    QCOMPARE(diagnosis.fault, service::ServiceFault::FileRefused);
    QCOMPARE(diagnosis.evidence.size(), 1);
    QVERIFY2(diagnosis.evidence[0].startsWith(savedName(refusedSlot, certName) + QStringLiteral(": ")),
             qPrintable(diagnosis.evidence[0]));
    QVERIFY2(diagnosis.evidence[0].contains(check), qPrintable(diagnosis.evidence[0]));
    QVERIFY(!diagnosisLogLine(diagnosis).contains(QStringLiteral("evil")));
    QVERIFY(!diagnosisLogLine(diagnosis).contains(QStringLiteral("BEGIN")));

    const QStringList lines = f->logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral(" - ") + logLine), qPrintable(lines[0]));
    QVERIFY(!lines[0].contains(QStringLiteral("/tmp/evil")));

    checkFiles(*f, certName, 0);
    for (int slot = 0; slot < 5; ++slot) {
        const QString expected = slot < refusedSlot
                                     ? target(*f) + QLatin1Char('/') + savedName(slot, certName)
                                     : QStringLiteral("earlier%1").arg(slot);
        QCOMPARE(f->ctx.session.provisionedFiles.inFetchOrder().at(slot), expected);
    }
}

// The user reads the message of a failed provisioning when its files are gone; files it did not
// write (an earlier login's, another program's) stay.
void TestProvisioning::failureRemovesItsFilesBeforeItsMessage() {
    const auto f = client();
    QVERIFY(QDir().mkpath(target(*f)));
    const QString earlier = target(*f) + QStringLiteral("/client.ovpn");
    const QString other = target(*f) + QStringLiteral("/other.conf");
    QVERIFY(writeFile(earlier, "earlier login\n"));
    QVERIFY(writeFile(other, "not the program's\n"));
    QStringList seen;
    service::FunctionMessageSink sink([&](const MessagePair& message) {
        seen << QString::fromUtf8(message.english) << QDir(target(*f)).entryList(QDir::Files, QDir::Name);
    });
    QList<WrittenFile> written{WrittenFile{QStringLiteral("left as it was"), 0, {}}};
    QVERIFY(!provision(*f, QStringLiteral("close3"), kPassword, sink, &written));
    QCOMPARE(seen, (QStringList{QStringLiteral("Get File Error!"), QStringLiteral("client.ovpn"),
                                QStringLiteral("other.conf")}));
    QCOMPARE(readFile(earlier), QByteArray("earlier login\n"));
    QCOMPARE(written, QList<WrittenFile>());

    QVERIFY(provision(*f, QStringLiteral("ok"), kPassword, sink, &written));
    QCOMPARE(written, f->ctx.session.provisionedFiles.writtenInFetchOrder());
    QStringList paths;
    for (const WrittenFile& file : written) {
        QVERIFY2(holdsAsWritten(file), qPrintable(file.path));
        paths << file.path;
    }
    QCOMPARE(paths, f->ctx.session.provisionedFiles.inFetchOrder());
}

void TestProvisioning::lineBreakBeforeTheAddedLines_data() {
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QByteArray>("before"); // what stands before the four lines
    QTest::newRow("LF at the end") << QByteArray("verb 3\n") << QByteArray("verb 3\n");
    QTest::newRow("CR LF at the end") << QByteArray("verb 3\r\n") << QByteArray("verb 3\r\n");
    QTest::newRow("no line end") << QByteArray("verb 3") << QByteArray("verb 3\r\n");
    // The CR is kept as part of the line and a full CR LF follows it, so "verb 3\r" turns into
    // "verb 3\r\r\n".
    QTest::newRow("a lone CR does not end a line for OpenVPN")
        << QByteArray("verb 3\r") << QByteArray("verb 3\r\r\n");
    // An empty configuration has no line to end, so the four lines start at the first byte with no
    // blank line before them.
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestProvisioning::lineBreakBeforeTheAddedLines() {
    QFETCH(QByteArray, served);
    QFETCH(QByteArray, before);
    const QString root = QStringLiteral("C:\\Program Files\\OpenVPN");
    QCOMPARE(service::clientConfigWithAdditions(served, root, kDemoCertName),
             before + service::clientConfigAdditions(root, kDemoCertName));
}

// Starts the test with a QCoreApplication, so no display is needed. The .moc file has to be
// included here because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProvisioning)
#include "test_provisioning.moc"
