// The login through a proxy on the real window (offscreen): the reference region service on
// 127.6.12.1, a small CONNECT proxy on 127.6.12.5 that asks for a login, the proxy's question
// answered by the test. What the user is asked and when, what the label says, what stays on disk.

#include "connect_proxy.h"
#include "credentials_record.h"
#include "login_window.h"
#include "proxy_login_store.h"
#include "signout.h"

#include <QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

using namespace app;
using namespace login;
using namespace settings;

using namespace login_test;

namespace {

const QString kServiceIp = QStringLiteral("127.6.12.1");
const QString kProxyIp = QStringLiteral("127.6.12.5");
const QString kNoProxyIp = QStringLiteral("127.6.12.9"); // nothing listens here
constexpr quint16 kProxyPort = 3128;
const ProxyCredentials kProxyLogin{QStringLiteral("site-engineer"), QStringLiteral("Pr0xy-Pass!")};
const ProxyCredentials kWrongLogin{QStringLiteral("site-engineer"), QStringLiteral("Not-Th1s-One")};

// Answers the proxy's question as the test says and counts the questions.
struct ProxyQuestions {
    std::optional<ProxyLoginAnswer> answer;
    int asked = 0;
    bool lastRefused = false;

    void install(AppContext& ctx) {
        ctx.window.askProxyLogin = [this](const ProxyServer& proxy, bool refused) {
            ++asked;
            lastRefused = refused;
            [&] {
                QCOMPARE(proxy.hostAndPort(), QStringLiteral("127.6.12.5:3128"));
            }();
            return answer;
        };
    }
};

void useProxy(LoginWindow& w, const QString& host) {
    w.ctx.deployment.proxy = ProxySetting{ProxySetting::Mode::Named, ProxyServer{host, kProxyPort}};
}

QStringList configFiles(const LoginWindow& w) {
    return QDir(w.path(QStringLiteral("vpn/config"))).entryList(QDir::Files);
}

} // namespace

class TestLoginProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedProxyLogin_data();
    void refusedProxyLogin();
    void rightLoginRememberedThenSignedOut();
    void proxyDown();

private:
    ServiceLab m_lab;
    service_test::ConnectProxy m_proxy;
};

void TestLoginProxy::initTestCase() {
    QString error;
    QVERIFY2(m_lab.start(kServiceIp, {account(kUser)}, &error), qPrintable(error));
    m_proxy.required = kProxyLogin;
    QVERIFY(m_proxy.listen(kProxyIp, kProxyPort));
}

void TestLoginProxy::refusedProxyLogin_data() {
    QTest::addColumn<bool>("declined");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    QTest::newRow("a wrong login") << false << false
                                   << "Socket Connect Error!\nProxy 127.6.12.5:3128 refused the login";
    QTest::newRow("a wrong login, Chinese")
        << false << true << QString::fromUtf8("连接失败!\n代理服务器 127.6.12.5:3128 拒绝了登录");
    QTest::newRow("the question declined")
        << true << false << "Socket Connect Error!\nProxy 127.6.12.5:3128 asks for a login";
}

void TestLoginProxy::refusedProxyLogin() {
    QFETCH(bool, declined);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = chinese;
    useProxy(w, kProxyIp);
    ProxyQuestions questions;
    if (!declined)
        questions.answer = ProxyLoginAnswer{kWrongLogin, true};
    questions.install(w.ctx);
    const int activations = m_lab.requests(QStringLiteral("activation")).size();
    w.fillForm(0, kGroup, kUser, kPassword);

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    // Asked once, nothing reached the service, nothing was written or remembered.
    QCOMPARE(questions.asked, 1);
    QVERIFY(!questions.lastRefused);
    QCOMPARE(w.ui.loginMessageLabel->text(), message);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.loginTab);
    QCOMPARE(m_lab.requests(QStringLiteral("activation")).size(), activations);
    QCOMPARE(configFiles(w), QStringList());
    QVERIFY(!QFile::exists(login::credentials_record::recordPath(w.ctx.installRoot)));
    QVERIFY(!QFile::exists(settings::proxy_login_store::filePath(w.ctx.installRoot)));
    QCOMPARE(w.openVpnStarts(), 0);
    // The log names the proxy, never a login.
    const QString log = w.logLines().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("login through the proxy 127.6.12.5:3128 (deployment)")),
             qPrintable(log));
    QVERIFY(!log.contains(kWrongLogin.password));
    QVERIFY(!log.contains(kProxyLogin.user));

    // The refused login is not tried again: the next login asks at once.
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(questions.asked, 2);
}

void TestLoginProxy::rightLoginRememberedThenSignedOut() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    useProxy(w, kProxyIp);
    ProxyQuestions questions;
    questions.answer = ProxyLoginAnswer{kProxyLogin, true};
    questions.install(w.ctx);
    w.fillForm(0, kGroup, kUser, kPassword);
    m_proxy.requests.clear();

    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);

    QCOMPARE(questions.asked, 1);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    QVERIFY(w.ctx.session.account);
    // Provisioning, and the status query after it, through the proxy with the login.
    int authorised = 0;
    for (const service_test::ConnectProxy::Request& r : qAsConst(m_proxy.requests))
        authorised += r.authorization.isEmpty() ? 0 : 1;
    QVERIFY2(authorised >= 2, qPrintable(QString::number(authorised)));

    // Remembered, protected.
    const QByteArray remembered =
        service_test::readFile(settings::proxy_login_store::filePath(w.ctx.installRoot));
    QVERIFY(!remembered.isEmpty());
    QVERIFY(!remembered.contains(kProxyLogin.password.toUtf8()));
    QVERIFY(settings::proxy_login_store::load(w.platform, w.log, w.ctx.installRoot,
                                              ProxyServer{kProxyIp, kProxyPort}) == kProxyLogin);
    QVERIFY(!settings::proxy_login_store::load(w.platform, w.log, w.ctx.installRoot,
                                               ProxyServer{kProxyIp, 8080}));

    // The tunnel's login file, private and recorded with the credential files.
    const QString loginFile = w.path(QStringLiteral("vpn/config/http-proxy-auth.txt"));
    QCOMPARE(service_test::readFile(loginFile), QByteArray("site-engineer\nPr0xy-Pass!\n"));
    QCOMPARE(QFile::permissions(loginFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    const QByteArray record =
        service_test::readFile(login::credentials_record::recordPath(w.ctx.installRoot));
    QVERIFY(record.contains(login::credentials_record::listBytes(
        {writtenFile(loginFile, QByteArrayLiteral("site-engineer\nPr0xy-Pass!\n"))})));
    // The demo profile is UDP: the tunnel starts without the proxy, and the log says why.
    QCOMPARE(w.openVpnStarts(), 1);
    const std::string parameters = w.platform.callsOf("startOwned").back().arguments.at(1);
    QVERIFY2(parameters.find("--http-proxy") == std::string::npos, parameters.c_str());
    QVERIFY(w.ctx.tunnel.udpBesideProxy);
    QVERIFY(w.logLines()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("profile uses UDP, which cannot pass the proxy 127.6.12.5:3128")));

    // The sign-out goes through the proxy and takes the login file with the other credential files.
    signOut(w.ctx);
    QCOMPARE(m_lab.requests(QStringLiteral("quit")).last().value(QStringLiteral("outcome")).toString(),
             QStringLiteral("removed"));
    QCOMPARE(configFiles(w), QStringList());
    QVERIFY(!QFile::exists(login::credentials_record::recordPath(w.ctx.installRoot)));

    // A later run takes the remembered login without asking.
    w.ctx.session.proxy = std::make_shared<ProxyState>();
    w.fillForm(0, kGroup, kUser, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QCOMPARE(questions.asked, 1);
    QCOMPARE(w.ui.tabs->currentWidget(), w.ui.userTab);
    signOut(w.ctx);

    // A remembered login the proxy no longer takes is forgotten, and the user asked again.
    m_proxy.required = ProxyCredentials{kProxyLogin.user, QStringLiteral("changed")};
    w.ctx.session.proxy = std::make_shared<ProxyState>();
    questions.answer.reset();
    w.fillForm(0, kGroup, kUser, kPassword);
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    m_proxy.required = kProxyLogin;
    QCOMPARE(questions.asked, 2);
    QVERIFY(questions.lastRefused);
    QVERIFY(!QFile::exists(settings::proxy_login_store::filePath(w.ctx.installRoot)));
    QCOMPARE(configFiles(w), QStringList());
}

void TestLoginProxy::proxyDown() {
    LoginWindow w(kServiceIp, m_lab.caFile());
    w.ctx.paths.chinese = false;
    useProxy(w, kNoProxyIp);
    ProxyQuestions questions;
    questions.install(w.ctx);
    w.fillForm(0, kGroup, kUser, kPassword);
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(w.ui.loginButton, Qt::LeftButton);
    QVERIFY(took.elapsed() < 5000);
    QCOMPARE(questions.asked, 0);
    QCOMPARE(w.ui.loginMessageLabel->text(),
             QStringLiteral("Socket Connect Error!\nProxy 127.6.12.9:3128 cannot be reached"));
    QCOMPARE(configFiles(w), QStringList());
}

QTEST_MAIN(TestLoginProxy)
#include "test_login_proxy.moc"
