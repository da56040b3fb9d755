// The tunnel through the service's proxy: which profiles OpenVPN can carry through an HTTP proxy,
// the options added for it and where they stand on OpenVPN's command line, the login file.

#include "openvpn.h"
#include "openvpn_own_options.h"
#include "platform_util.h"
#include "tunnel_proxy.h"

#include <QtTest>

using namespace tunnel;

// Checks the steps that lead OpenVPN through an HTTP proxy, each with fixed input. A
// configuration's text is first judged by its transport; the proxy and the path of the login file
// then become an option string, which startCommand places among the other parameters. The login
// file's content is checked separately, as bytes.
class TestTunnelProxy : public QObject {
    Q_OBJECT

private slots:
    void transport_data();
    void transport();
    void options();
    void commandLine();
    void loginFile();
};

void TestTunnelProxy::transport_data() {
    // An HTTP proxy tunnels TCP connections only, so the answer depends on the transport each
    // remote ends up with.
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("throughProxy");

    QTest::newRow("tcp-client") << QByteArray("client\nproto tcp-client\nremote 203.0.113.7 443\n") << true;
    QTest::newRow("tcp") << QByteArray("proto tcp\nremote 203.0.113.7 443\n") << true;
    QTest::newRow("tcp6-client") << QByteArray("proto tcp6-client\nremote vpn.example 443\n") << true;
    QTest::newRow("udp") << QByteArray("proto udp\nremote 203.0.113.7 1194\n") << false;
    // OpenVPN uses UDP when nothing else is set.
    QTest::newRow("no proto is UDP") << QByteArray("client\nremote 203.0.113.7 1194\n") << false;
    // A protocol on the remote line overrides the proto line for that remote.
    QTest::newRow("the remote's own TCP over a UDP default")
        << QByteArray("proto udp\nremote 203.0.113.7 443 tcp-client\n") << true;
    // OpenVPN may move on to any listed remote, so a single UDP one rules the proxy out.
    QTest::newRow("one UDP remote among TCP ones")
        << QByteArray("proto tcp-client\nremote a.example 443\nremote b.example 1194 udp\n") << false;
    QTest::newRow("the last proto counts")
        << QByteArray("proto tcp-client\nproto udp\nremote a.example 1194\n") << false;
    QTest::newRow("no remote") << QByteArray("proto tcp-client\n") << false;
    // The quote is never closed. A configuration that cannot be parsed gets false, even though its
    // proto line alone would pass.
    QTest::newRow("unreadable") << QByteArray("proto tcp-client\nremote \"a.example 443\n") << false;
}

void TestTunnelProxy::transport() {
    QFETCH(QByteArray, config);
    QFETCH(bool, throughProxy);
    QCOMPARE(tunnel::via_proxy::tunnelCanUseProxy(config), throughProxy);
}

void TestTunnelProxy::options() {
    // Without a proxy the result is empty even when a login file is given, so nothing is added to
    // the command line.
    QCOMPARE(tunnel::via_proxy::httpProxyOptions(ProxyServer{}, QStringLiteral("C:/x/auth.txt")), QString());
    const ProxyServer proxy{QStringLiteral("proxy.corp.example"), 8080};
    QCOMPARE(tunnel::via_proxy::httpProxyOptions(proxy, QString()),
             QStringLiteral("--http-proxy proxy.corp.example 8080"));
    // The path contains a space and must be quoted to stay one word. The method "basic" appears
    // only together with a login file.
    QCOMPARE(
        tunnel::via_proxy::httpProxyOptions(
            proxy, QStringLiteral("C:/Program Files/OpenVPN/config/http-proxy-auth.txt")),
        QStringLiteral(
            "--http-proxy proxy.corp.example 8080 \"C:/Program Files/OpenVPN/config/http-proxy-auth.txt\" "
            "basic"));
}

void TestTunnelProxy::commandLine() {
    const QString root = QStringLiteral("/opt/ovpn");
    const QString authFile = tunnel::via_proxy::authFilePath(root);
    QCOMPARE(authFile, QStringLiteral("/opt/ovpn/config/http-proxy-auth.txt"));
    // Taken from the function itself, so this test fixes where these options stand and not what
    // they are.
    const QString ownOptions = own_options::leadingOptions(false);
    const tunnel::StartCommand direct = tunnel::startCommand(QStringLiteral("/srv/pv"), root);
    // Without start options no proxy words appear. The log lies under the first argument, the
    // configuration under the OpenVPN root.
    QCOMPARE(
        direct.parameters,
        QStringLiteral("--log-append \"/srv/pv/openvpn.log\" %1 --config \"/opt/ovpn/config/client.ovpn\"")
            .arg(ownOptions));

    const tunnel::StartCommand viaProxy = tunnel::startCommand(
        QStringLiteral("/srv/pv"), root,
        tunnel::StartOptions{
            false,
            tunnel::via_proxy::httpProxyOptions(ProxyServer{QStringLiteral("127.0.0.5"), 3128}, authFile),
            QString()});
    // OpenVPN reads them as these words: the program's own options first, then the proxy before the
    // configuration so that it applies to every connection the configuration lists.
    const std::vector<std::string> words =
        platform::util::splitCommandLine(viaProxy.parameters.toStdString());
    // Comparing split words checks order and word boundaries, whatever quoting the parameter
    // string uses.
    std::vector<std::string> expected{"--log-append", "/srv/pv/openvpn.log"};
    for (const std::string& word : platform::util::splitCommandLine(ownOptions.toStdString()))
        expected.push_back(word);
    for (const char* word : {"--http-proxy", "127.0.0.5", "3128", "/opt/ovpn/config/http-proxy-auth.txt",
                             "basic", "--config", "/opt/ovpn/config/client.ovpn"})
        expected.push_back(word);
    QCOMPARE(words, expected);
}

void TestTunnelProxy::loginFile() {
    // User name and password take one line each, both ended by a newline. The space in the name
    // stays, and "ä" must come out as the two UTF-8 bytes C3 A4.
    QCOMPARE(tunnel::via_proxy::authFileContent(
                 ProxyCredentials{QStringLiteral("site engineer"), QString::fromUtf8("pässword")}),
             QByteArray("site engineer\np\xc3\xa4ssword\n"));
}

QTEST_GUILESS_MAIN(TestTunnelProxy)
#include "test_tunnel_proxy.moc"
