// Which proxy the service connections take: the systems' ways of writing one, the deployment's
// setting, and the choice between them.

#include "deployment_settings.h"
#include "fake_platform.h"
#include "proxy_choice.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ProxySetting::Mode)

class TestProxyChoice : public QObject {
    Q_OBJECT

private slots:
    void systemText_data();
    void systemText();
    void setting_data();
    void setting();
    void choice();
    void deploymentFile_data();
    void deploymentFile();
};

void TestProxyChoice::systemText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("hostPort"); // empty: direct
    QTest::addColumn<QString>("user");     // empty: no credentials
    QTest::addColumn<QString>("password");

    QTest::newRow("nothing is direct") << "" << true << ""
                                       << ""
                                       << "";
    QTest::newRow("host and port") << "proxy.corp.example:3128" << true << "proxy.corp.example:3128"
                                   << ""
                                   << "";
    QTest::newRow("an address with a scheme and a slash")
        << "http://10.1.2.3:8080/" << true << "10.1.2.3:8080"
        << ""
        << "";
    QTest::newRow("no port is 80") << "proxy.corp.example" << true << "proxy.corp.example:80"
                                   << ""
                                   << "";
    QTest::newRow("credentials in the address, percent-encoded")
        << "http://site%20engineer:p%40ss%3Aword@127.0.0.5:3128" << true << "127.0.0.5:3128"
        << "site engineer"
        << "p@ss:word";
    QTest::newRow("Windows list: https counts before http")
        << "http=web.example:80;https=secure.example:8443" << true << "secure.example:8443"
        << ""
        << "";
    QTest::newRow("Windows list: http when there is no https")
        << "ftp=f.example:21;http=web.example:8080" << true << "web.example:8080"
        << ""
        << "";
    QTest::newRow("a script's answer with DIRECT after it") << "proxy-host:9 DIRECT" << true << "proxy-host:9"
                                                            << ""
                                                            << "";
    QTest::newRow("DIRECT alone") << "DIRECT" << true << ""
                                  << ""
                                  << "";
    QTest::newRow("socks only is refused") << "socks=s.example:1080" << false << ""
                                           << ""
                                           << "";
    QTest::newRow("a SOCKS address is refused") << "socks5://s.example:1080" << false << ""
                                                << ""
                                                << "";
    QTest::newRow("an https proxy is refused") << "https://p.example:443" << false << ""
                                               << ""
                                               << "";
    QTest::newRow("a port out of range") << "p.example:70000" << false << ""
                                         << ""
                                         << "";
    QTest::newRow("a path is refused") << "http://p.example:3128/x" << false << ""
                                       << ""
                                       << "";
    QTest::newRow("a host that is no host name") << "http://p_q!:3128" << false << ""
                                                 << ""
                                                 << "";
}

void TestProxyChoice::systemText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, hostPort);
    QFETCH(QString, user);
    QFETCH(QString, password);
    ProxyServer server{QStringLiteral("stale"), 1};
    std::optional<ProxyCredentials> credentials = ProxyCredentials{QStringLiteral("stale"), QString()};
    QString error;
    QCOMPARE(service::proxy_choice::parseProxyText(text, server, credentials, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QVERIFY(!server.isSet());
        return;
    }
    QCOMPARE(server.isSet() ? server.hostAndPort() : QString(), hostPort);
    QCOMPARE(credentials.has_value(), !user.isEmpty());
    if (credentials) {
        QCOMPARE(credentials->user, user);
        QCOMPARE(credentials->password, password);
    }
}

void TestProxyChoice::setting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<ProxySetting::Mode>("mode");
    QTest::addColumn<QString>("hostPort");

    QTest::newRow("system") << "system" << true << ProxySetting::Mode::System << "";
    QTest::newRow("none") << "none" << true << ProxySetting::Mode::None << "";
    QTest::newRow("a named proxy") << "proxy.corp.example:3128" << true << ProxySetting::Mode::Named
                                   << "proxy.corp.example:3128";
    QTest::newRow("an address") << "127.0.0.5:8080" << true << ProxySetting::Mode::Named << "127.0.0.5:8080";
    QTest::newRow("no port") << "proxy.corp.example" << false << ProxySetting::Mode::System << "";
    QTest::newRow("port 0") << "p.example:0" << false << ProxySetting::Mode::System << "";
    QTest::newRow("credentials are not a setting")
        << "u:p@p.example:3128" << false << ProxySetting::Mode::System << "";
    QTest::newRow("letter case counts") << "None" << false << ProxySetting::Mode::System << "";
}

void TestProxyChoice::setting() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(ProxySetting::Mode, mode);
    QFETCH(QString, hostPort);
    ProxySetting setting;
    QString error;
    QCOMPARE(service::proxy_choice::parseProxySetting(text, setting, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    QCOMPARE(setting.mode, mode);
    QCOMPARE(setting.named.isSet() ? setting.named.hostAndPort() : QString(), hostPort);
}

void TestProxyChoice::choice() {
    FakePlatform platform;
    platform.systemProxy = "http://u:secret@127.0.0.5:3128";
    const QString url = service::proxy_choice::serviceUrl(QStringLiteral("127.4.9.1"), 8092);
    QCOMPARE(url, QStringLiteral("https://127.4.9.1:8092/"));

    // The deployment's proxy wins over the system's, and "none" over both.
    const ProxySetting named{ProxySetting::Mode::Named, ProxyServer{QStringLiteral("10.0.0.1"), 8080}};
    service::proxy_choice::Choice c = service::proxy_choice::choose(named, platform, url, 1s);
    QCOMPARE(c.server.hostAndPort(), QStringLiteral("10.0.0.1:8080"));
    QCOMPARE(c.from, QStringLiteral("deployment"));
    QVERIFY(!c.credentials);
    c = service::proxy_choice::choose(ProxySetting{ProxySetting::Mode::None, {}}, platform, url, 1s);
    QVERIFY(!c.server.isSet());
    QVERIFY(platform.callsOf("systemProxyFor").empty());

    // The system is asked about the service's own address.
    c = service::proxy_choice::choose(ProxySetting{}, platform, url, 1s);
    QCOMPARE(c.server.hostAndPort(), QStringLiteral("127.0.0.5:3128"));
    QCOMPARE(c.from, QStringLiteral("system"));
    QVERIFY(c.credentials);
    QCOMPARE(c.credentials->password, QStringLiteral("secret"));
    QCOMPARE(platform.callsOf("systemProxyFor").size(), size_t{1});
    QCOMPARE(platform.callsOf("systemProxyFor").front().arguments.front(), url.toStdString());

    // The step waits for the lookup, not for the limit.
    QElapsedTimer took;
    took.start();
    service::proxy_choice::choose(ProxySetting{}, platform, url, 10s);
    QVERIFY2(took.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));

    // A setting that cannot be had or used is a direct connection, with the reason.
    platform.systemProxyError = "no settings";
    c = service::proxy_choice::choose(ProxySetting{}, platform, url, 1s);
    QVERIFY(!c.server.isSet());
    QCOMPARE(c.error, QStringLiteral("no settings"));
    platform.systemProxyError.clear();
    platform.systemProxy = "socks=127.0.0.5:1080";
    c = service::proxy_choice::choose(ProxySetting{}, platform, url, 1s);
    QVERIFY(!c.server.isSet());
    QVERIFY(c.error.contains(QStringLiteral("socks")));
}

void TestProxyChoice::deploymentFile_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<ProxySetting::Mode>("mode");

    QTest::newRow("no proxy key: the system's") << QByteArray("{}") << true << ProxySetting::Mode::System;
    QTest::newRow("none") << QByteArray(R"({"proxy": "none"})") << true << ProxySetting::Mode::None;
    QTest::newRow("named") << QByteArray(R"({"proxy": "proxy.corp.example:3128"})") << true
                           << ProxySetting::Mode::Named;
    QTest::newRow("not a string") << QByteArray(R"({"proxy": 3128})") << false << ProxySetting::Mode::System;
    QTest::newRow("unreadable") << QByteArray(R"({"proxy": "proxy.corp.example"})") << false
                                << ProxySetting::Mode::System;
}

void TestProxyChoice::deploymentFile() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(ProxySetting::Mode, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    DeploymentSettings settings = service::builtInDeploymentSettings();
    settings.proxy = ProxySetting{};
    QString error;
    QCOMPARE(service::readDeploymentFile(path, settings, &error), ok);
    // A file that cannot be used changes nothing.
    QCOMPARE(settings.proxy.mode, mode);
}

QTEST_GUILESS_MAIN(TestProxyChoice)
#include "test_proxy_choice.moc"
