// The command exchange through an HTTP proxy (a small CONNECT proxy in the test, 127.4.12.5) to the
// reference region service (127.4.12.1): the CONNECT the proxy receives, its 407 with and without a
// login, a proxy that is down or refuses the service, and TLS checked end to end with the service
// whatever the proxy does.

#include "connect_proxy.h"
#include "proxy.h"
#include "service_connection.h"
#include "service_harness.h"
#include "service_protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace service_test;
using namespace std::chrono_literals;

namespace {

// Opens connections to a region service through a small proxy and checks both ends: what the proxy
// was asked for and what the service recorded. One service and one proxy run for the whole test. A
// slot sets how the proxy behaves, builds an endpoint whose ProxyState names it, and lets
// openServiceConnection report through its result, the error text and lastFailure. The proxy's
// settings and the records on both sides carry over from slot to slot, so a slot has to set or
// clear what it relies on and compare counts with those taken before.
const QString kService = QStringLiteral("127.4.12.1");
const QString kProxyHost = QStringLiteral("127.4.12.5");
const QString kNobody = QStringLiteral("127.4.12.9"); // no proxy listens here
constexpr quint16 kProxyPort = 3128;
const QString kGroup = QStringLiteral("Acme");
const QString kPassword = QStringLiteral("Pa55-word!");
// The password holds a colon: Basic credentials are split at the first one, so pr0xy:pass
// survives, while a colon in the user name would not.
const ProxyCredentials kProxyLogin{QStringLiteral("site engineer"), QStringLiteral("pr0xy:pass")};

} // namespace

class TestServiceProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void throughTheProxy_data();
    void throughTheProxy();
    void proxyDown();
    void tlsStaysEndToEnd();
    void withoutAProxyNothingGoesToIt();

private:
    QString tls(const QString& file) const {
        return QDir(m_data.path()).filePath(QStringLiteral("tls/") + file);
    }
    ServiceEndpoint throughProxy(ClientFixture& f, const QString& proxyHost,
                                 std::optional<ProxyCredentials> login) const;

    // Declared first and so destroyed last: the folder outlives the service that was started on
    // it.
    QTemporaryDir m_data;
    RegionService m_service;
    ConnectProxy m_proxy;
};

// The order matters: the service is started on the folder after the demo data and the account are
// in it. A failed step ends initTestCase, and Qt Test then skips the test slots.
void TestServiceProxy::initTestCase() {
    QString error;
    QVERIFY2(makeDemoData(m_data.path(), kService, &error), qPrintable(error));
    TestAccount plain;
    plain.group = kGroup;
    plain.user = QStringLiteral("plain");
    plain.password = kPassword;
    QVERIFY(writeAccounts(m_data.path(), {plain}));
    QVERIFY2(m_service.start(kService, m_data.path(), QStringLiteral("server"), &error), qPrintable(error));
    QVERIFY(m_proxy.listen(kProxyHost, kProxyPort));
}

void TestServiceProxy::cleanupTestCase() {
    m_service.stop();
}

// Each call makes a new ProxyState, so a failure noted by one connection cannot show up in the
// next. The endpoint holds it by shared pointer, which is how a caller can read a changed
// lastFailure from a const endpoint.
ServiceEndpoint TestServiceProxy::throughProxy(ClientFixture& f, const QString& proxyHost,
                                               std::optional<ProxyCredentials> login) const {
    ServiceEndpoint endpoint = f.service();
    endpoint.proxy = std::make_shared<ProxyState>();
    endpoint.proxy->server = ProxyServer{proxyHost, kProxyPort};
    endpoint.proxy->credentials = std::move(login);
    return endpoint;
}

// Needed before the enum can be a table column, and it has to stand at global scope.
Q_DECLARE_METATYPE(ProxyState::Failure)

void TestServiceProxy::throughTheProxy_data() {
    QTest::addColumn<bool>("proxyAsks");
    QTest::addColumn<bool>("proxyRefuses");
    QTest::addColumn<int>("given"); // 0 no login, 1 the right one, 2 a wrong one
    QTest::addColumn<bool>("opens");
    QTest::addColumn<ProxyState::Failure>("failure");

    QTest::newRow("an open proxy") << false << false << 0 << true << ProxyState::Failure::None;
    QTest::newRow("asked, the right login") << true << false << 1 << true << ProxyState::Failure::None;
    QTest::newRow("asked, no login") << true << false << 0 << false
                                     << ProxyState::Failure::CredentialsRequired;
    QTest::newRow("asked, a wrong login")
        << true << false << 2 << false << ProxyState::Failure::CredentialsRefused;
    QTest::newRow("the proxy refuses the service")
        << false << true << 0 << false << ProxyState::Failure::ServiceRefusedByProxy;
}

void TestServiceProxy::throughTheProxy() {
    QFETCH(bool, proxyAsks);
    QFETCH(bool, proxyRefuses);
    QFETCH(int, given);
    QFETCH(bool, opens);
    QFETCH(ProxyState::Failure, failure);
    m_proxy.required = proxyAsks ? std::optional<ProxyCredentials>(kProxyLogin) : std::nullopt;
    m_proxy.refuse = proxyRefuses;
    m_proxy.requests.clear();
    // The service's entries add up over the rows, so only the difference from this count tells
    // about this row.
    const int acceptedBefore = m_service.entries(QStringLiteral("accepted")).size();

    ClientFixture f(kService, tls(QStringLiteral("ca.crt")));
    std::optional<ProxyCredentials> login;
    if (given == 1)
        login = kProxyLogin;
    if (given == 2)
        login = ProxyCredentials{kProxyLogin.user, QStringLiteral("not it")};
    const ServiceEndpoint endpoint = throughProxy(f, kProxyHost, login);
    // No row expects Unreachable, so a connection that left lastFailure untouched would fail the
    // comparison below, even where None is expected.
    endpoint.proxy->lastFailure = ProxyState::Failure::Unreachable; // a connection says anew

    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QCOMPARE(service::openServiceConnection(endpoint, connection, &error), opens);
    QCOMPARE(endpoint.proxy->lastFailure, failure);
    // Without this the loop below would pass on an empty list, and last() further down would have
    // nothing to return.
    QVERIFY(!m_proxy.requests.isEmpty());
    // The proxy is asked for the service itself, by address and port.
    for (const ConnectProxy::Request& request : qAsConst(m_proxy.requests))
        QCOMPARE(request.target, QByteArray("127.4.12.1:8092"));
    if (!opens) {
        QVERIFY2(error.contains(QStringLiteral("through the proxy 127.4.12.5:3128")), qPrintable(error));
        // Neither the login nor its password is in the reason.
        QVERIFY(!error.contains(kProxyLogin.password));
        QVERIFY(!error.contains(QStringLiteral("not it")));
        QCOMPARE(m_service.entries(QStringLiteral("accepted")).size(), acceptedBefore);
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(connection.send(service::commandFor(endpoint, QStringLiteral("/isuserquitcommand"),
                                                QStringLiteral("pcuserrequest"), kGroup,
                                                QStringLiteral("plain"), kPassword),
                            &error));
    // The success text has to be in this one read; there is no loop to collect more.
    const service::ConnectionRead read = connection.readOnce(1024);
    QCOMPARE(read.status, service::ConnectionRead::Status::Data);
    QVERIFY(read.data.contains(service::protocol::kQuitSuccessText));
    QCOMPARE(m_service.entries(QStringLiteral("accepted")).size(), acceptedBefore + 1);
    // The login may come only in a second CONNECT, after the 407, so the last request is the one
    // compared.
    if (proxyAsks)
        QCOMPARE(m_proxy.requests.last().authorization,
                 QByteArray("Basic ") + QByteArray("site engineer:pr0xy:pass").toBase64());
}

void TestServiceProxy::proxyDown() {
    ClientFixture f(kService, tls(QStringLiteral("ca.crt")), 20s);
    const ServiceEndpoint endpoint = throughProxy(f, kNobody, kProxyLogin);
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QElapsedTimer took;
    took.start();
    QVERIFY(!service::openServiceConnection(endpoint, connection, &error));
    // A refused connection to the proxy ends the step at once, not at the 20-second limit.
    QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
    QCOMPARE(endpoint.proxy->lastFailure, ProxyState::Failure::Unreachable);
    QVERIFY2(error.contains(QStringLiteral("through the proxy 127.4.12.9:3128")), qPrintable(error));
}

void TestServiceProxy::tlsStaysEndToEnd() {
    // Trusting another CA than the service's: the handshake through the proxy fails as a direct one
    // does, before a byte of a request.
    m_proxy.required.reset();
    // The last row of throughTheProxy leaves refuse set to true; without this the CONNECT would be
    // refused and the handshake never reached.
    m_proxy.refuse = false;
    // Requests are counted, not accepted connections, because the tunnel does reach the service
    // before the handshake fails.
    const int requestsBefore = m_service.entries(QStringLiteral("request")).size();
    ClientFixture f(kService, tls(QStringLiteral("other-ca.crt")));
    const ServiceEndpoint endpoint = throughProxy(f, kProxyHost, std::nullopt);
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QVERIFY(!service::openServiceConnection(endpoint, connection, &error));
    QVERIFY2(error.contains(QStringLiteral("TLS handshake failed")), qPrintable(error));
    // The proxy did its part, so a certificate failure must not be put down to it.
    QCOMPARE(endpoint.proxy->lastFailure, ProxyState::Failure::None);
    QCOMPARE(m_service.entries(QStringLiteral("request")).size(), requestsBefore);
}

void TestServiceProxy::withoutAProxyNothingGoesToIt() {
    // Without a proxy in the endpoint nothing goes to the proxy.
    m_proxy.requests.clear();
    ClientFixture f(kService, tls(QStringLiteral("ca.crt")));
    service::ServiceConnection connection(f.ctx.timings.network);
    QString error;
    QVERIFY2(service::openServiceConnection(f.service(), connection, &error), qPrintable(error));
    // The opening above succeeded, so an empty list means the connection went past the proxy and
    // not that none was made.
    QVERIFY(m_proxy.requests.isEmpty());
}

// Sockets need a QCoreApplication, which this main creates without any GUI.
QTEST_GUILESS_MAIN(TestServiceProxy)
#include "test_service_proxy.moc"
