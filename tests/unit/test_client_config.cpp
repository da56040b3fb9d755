// The served client configuration read as OpenVPN 2.6 reads it, the allowlist it must pass, and the
// check of the credential files, with byte arrays only. The reading rules in the tables were each
// observed with the installed OpenVPN 2.6 (tests/e2e/test_hostile_client_config.sh runs the attacks).

#include "client_config_policy.h"
#include "credential_file_check.h"
#include "openvpn_config_reader.h"

#include <QtTest>

using service::credential_files::Kind;

Q_DECLARE_METATYPE(Kind)

namespace {

const QByteArray kCertificate = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2VydA==\n"
                                "-----END CERTIFICATE-----\n";
const QByteArray kPrivateKey = "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEH\n"
                               "-----END PRIVATE KEY-----\n";

QByteArray staticKey() {
    QByteArray key = "#\n# 2048 bit OpenVPN static key\n#\n-----BEGIN OpenVPN Static key V1-----\n";
    for (int line = 0; line < 16; ++line)
        key += "0123456789abcdef0123456789ABCDEF\n";
    return key + "-----END OpenVPN Static key V1-----\n";
}

const QStringList kOwnFiles{QStringLiteral("/vpn/config/ca.crt"), QStringLiteral("/vpn/config/c1.crt"),
                            QStringLiteral("/vpn/config/c1.key"), QStringLiteral("/vpn/config/ta.key")};

// What the reader made of a configuration, one line per directive ("name|param|param") and per
// block ("<tag>" and its content with "\n" shown as "/"), or "error on line N".
QByteArray render(const service::openvpn_config::ReadResult& read) {
    if (!read.ok)
        return "error on line " + QByteArray::number(read.errorLine);
    QList<QByteArray> lines;
    for (const auto& block : read.blocks)
        lines.append('<' + block.tag + '>' + QByteArray(block.content).replace('\n', '/'));
    for (const auto& directive : read.directives)
        lines.append(directive.name + (directive.params.isEmpty() ? "" : "|") + directive.params.join('|'));
    return lines.join('\n');
}

} // namespace

class TestClientConfig : public QObject {
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void lineLimit();
    void allowlist_data();
    void allowlist();
    void fullTunnel_data();
    void fullTunnel();
    void credentialFiles_data();
    void credentialFiles();
    void allowlistedProfilesCoverTheAllowlist();
};

void TestClientConfig::reading_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("read");

    QTest::newRow("plain, CR LF") << QByteArray("client\r\ndev tun\r\n") << QByteArray("client\ndev|tun");
    QTest::newRow("no final line end") << QByteArray("verb 3") << QByteArray("verb|3");
    QTest::newRow("byte-order mark at the start") << QByteArray("\xEF\xBB\xBFup /x\n") << QByteArray("up|/x");
    QTest::newRow("byte-order mark later is part of the name")
        << QByteArray("verb 3\n\xEF\xBB\xBFup x\n") << QByteArray("verb|3\n\xEF\xBB\xBFup|x");
    QTest::newRow("quoted name and parameter")
        << QByteArray("\"up\" \"/a b\"\n\"script-security\" 2\n") << QByteArray("up|/a b\nscript-security|2");
    QTest::newRow("single quotes keep backslashes")
        << QByteArray("dev-node 'f\\g'") << QByteArray("dev-node|f\\g");
    QTest::newRow("escapes") << QByteArray("a d\\ e \\\"q \"x\\\\y\" \"p\\\"q\" \"s\\ t\"")
                             << QByteArray("a|d e|\"q|x\\y|p\"q|s t");
    // OpenVPN drops a backslash and the blank after it between words, so what follows is a word
    // of its own: three parameters here, where a word starting with the blank would make two.
    QTest::newRow("escaped blank between words") << QByteArray("remote 127.0.0.1 \\ \"1194\"tcp-server\n")
                                                 << QByteArray("remote|127.0.0.1|1194|tcp-server");
    QTest::newRow("escaped blank before a plain word")
        << QByteArray("remote h \\ x") << QByteArray("remote|h|x");
    QTest::newRow("escaped blanks at the line start") << QByteArray("\\ \\\tverb 3") << QByteArray("verb|3");
    QTest::newRow("escaped blank before a comment") << QByteArray("remote h \\ ;x") << QByteArray("remote|h");
    QTest::newRow("escaped comment sign")
        << QByteArray("remote h \\#x\nverb 3") << QByteArray("remote|h\nverb|3");
    QTest::newRow("escaped quote starts a plain word") << QByteArray("a \\\"b\"") << QByteArray("a|\"b\"");
    QTest::newRow("sixteen words") << QByteArray("a b c d e f g h i j k l m n o p # q")
                                   << QByteArray("a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p");
    QTest::newRow("a quote inside a word is a character") << QByteArray("a u\"p\"") << QByteArray("a|u\"p\"");
    QTest::newRow("a closing quote ends the word") << QByteArray("a \"b\"c 'd'e") << QByteArray("a|b|c|d|e");
    QTest::newRow("empty quoted word") << QByteArray("a \"\"") << QByteArray("a|");
    QTest::newRow("comments") << QByteArray("# up\n; up\n  #x\nverb 3 # up\nverb 4 ;x\nremote a#b \"c;d\"\n")
                              << QByteArray("verb|3\nverb|4\nremote|a#b|c;d");
    QTest::newRow("leading double dash, also quoted")
        << QByteArray("--up x\n  \"--down\" y\n----route-up z\n--\n")
        << QByteArray("up|x\ndown|y\n--route-up|z\n--");
    QTest::newRow("every blank OpenVPN knows") << QByteArray("\tverb\v3\f\r\n") << QByteArray("verb|3");
    QTest::newRow("case is kept") << QByteArray("UP x") << QByteArray("UP|x");
    QTest::newRow("inline block is data")
        << QByteArray("<ca>\nup /x\n</ca>\nverb 3\n") << QByteArray("<ca>up /x/\nverb|3");
    QTest::newRow("closing tag after blanks")
        << QByteArray("<ca>\nA\n \t</ca> \r\nup x\n") << QByteArray("<ca>A/\nup|x");
    QTest::newRow("closing tag of another case does not close")
        << QByteArray("<ca>\nA\n</CA>\nup x\n</ca>\n") << QByteArray("<ca>A/</CA>/up x/");
    QTest::newRow("quoted opening tag") << QByteArray("\"<ca>\"\nA\n</ca>\n") << QByteArray("<ca>A/");
    QTest::newRow("empty block") << QByteArray("<ca>\n</ca>\n") << QByteArray("<ca>");

    QTest::newRow("control character") << QByteArray("verb 3\nremote x") + '\0' + "up /x\n"
                                       << QByteArray("error on line 2");
    // OpenVPN keeps these inside a word and writes them into its log as they are.
    QTest::newRow("CR inside a quoted word")
        << QByteArray("verb 3\nremote \"h\r2026-12-14 10:00:00 x\" 1194\r\n")
        << QByteArray("error on line 2");
    QTest::newRow("escaped CR ending a word")
        << QByteArray("remote h\\\r\n") << QByteArray("error on line 1");
    QTest::newRow("tab inside a quoted word") << QByteArray("dev \"a\tb\"") << QByteArray("error on line 1");
    QTest::newRow("escaped tab inside a word") << QByteArray("dev a\\\tb") << QByteArray("error on line 1");
    QTest::newRow("DEL") << QByteArray("dev a\x7F") << QByteArray("error on line 1");
    QTest::newRow("seventeen words, the last one unread by OpenVPN")
        << QByteArray("a b c d e f g h i j k l m n o p \"q") << QByteArray("error on line 1");
    QTest::newRow("bad backslash") << QByteArray("verb 3\ndev-node h\\i\n") << QByteArray("error on line 2");
    QTest::newRow("backslash at the end") << QByteArray("verb 3\\\nup x\n") << QByteArray("error on line 1");
    QTest::newRow("double quote left open")
        << QByteArray("client\n\nup \"x\n") << QByteArray("error on line 3");
    QTest::newRow("escaped closing quote leaves it open")
        << QByteArray("up \"x\\\"\n") << QByteArray("error on line 1");
    QTest::newRow("single quote left open") << QByteArray("up 'x\n") << QByteArray("error on line 1");
    QTest::newRow("block never closed") << QByteArray("verb 3\n<ca>\nA\n") << QByteArray("error on line 2");
    QTest::newRow("words after a closing tag")
        << QByteArray("<ca>\nA\n</ca>junk\nup x\n") << QByteArray("error on line 3");
    QTest::newRow("closing tag outside a block") << QByteArray("</ca>\n") << QByteArray("error on line 1");
    QTest::newRow("words after an opening tag")
        << QByteArray("<ca> y\nA\n</ca>\n") << QByteArray("error on line 1");
}

void TestClientConfig::reading() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, read);
    const service::openvpn_config::ReadResult result = service::openvpn_config::read(config);
    QCOMPARE(render(result), read);
    if (!result.ok) {
        QVERIFY(!result.error.isEmpty());
        // The reason is a fixed phrase: nothing of the configuration.
        for (const char* word : {"up", "ca", "verb", "dev-node", "junk", "x"})
            QVERIFY2(!result.error.split(QLatin1Char(' ')).contains(QLatin1String(word)),
                     qPrintable(result.error));
    }
}

// OpenVPN 2.6 refuses a line of 255 bytes and more; the longest it takes reads as one line.
void TestClientConfig::lineLimit() {
    const QByteArray longest = "setenv X " + QByteArray(service::openvpn_config::kMaxLineBytes - 9, 'A');
    QVERIFY(service::openvpn_config::read(longest + "\nverb 3\n").ok);
    const service::openvpn_config::ReadResult tooLong =
        service::openvpn_config::read("verb 3\n" + longest + "A\r\n");
    QVERIFY(!tooLong.ok);
    QCOMPARE(tooLong.errorLine, 2);
    QVERIFY(!service::openvpn_config::read("<ca>\n" + longest + "A\n</ca>\n").ok);
    // OpenVPN counts the first line's byte-order mark.
    const QByteArray mark = "\xEF\xBB\xBF";
    QVERIFY(service::openvpn_config::read(mark + longest.left(longest.size() - 3) + "\nverb 3\n").ok);
    for (int extra = 1; extra <= 3; ++extra) {
        const QByteArray first = mark + longest.left(longest.size() - 3 + extra) + "\nverb 3\n";
        QCOMPARE(service::openvpn_config::read(first).errorLine, 1);
        QVERIFY(service::openvpn_config::read(longest.left(longest.size() - 3 + extra) + "\nverb 3\n").ok);
    }
}

void TestClientConfig::allowlist_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QByteArray own = "ca \"/vpn/config/ca.crt\"\r\ncert \"/vpn/config/c1.crt\"\r\n"
                           "key \"/vpn/config/c1.key\"\r\ntls-auth \"/vpn/config/ta.key\"   1\r\n";
    const QByteArray typical =
        "client\ndev tun\nproto udp\nremote vpn.example.com 1194\nresolv-retry infinite\n"
        "nobind\npersist-key\npersist-tun\nremote-cert-tls server\ncipher AES-256-GCM\n"
        "data-ciphers AES-256-GCM:AES-128-GCM\nauth SHA256\nkey-direction 1\nverb 3\n"
        "comp-lzo no\ncompress lz4-v2\nkeepalive 10 60\nroute 10.9.0.0 255.255.0.0\n"
        "tun-mtu 1500\nmssfix 1400\n";
    QTest::newRow("a typical profile and the four added lines") << typical + own << QString();
    const QByteArray dialing = "client\nremote 127.0.0.1 1194\n";
    QTest::newRow("inline credentials")
        << dialing + "<ca>\n" + kCertificate + "</ca>\n<cert>\n" + kCertificate + "</cert>\n<key>\n" +
               kPrivateKey + "</key>\n<tls-auth>\n" + staticKey() + "</tls-auth>\n<tls-crypt>\n" +
               staticKey() + "</tls-crypt>\n"
        << QString();
    QTest::newRow("comments") << dialing + "# up /x\n; plugin y\nverb 3\n" << QString();

    // Each a form real OpenVPN ran, or a group of options the allowlist leaves out.
    QTest::newRow("script-security") << typical + "script-security 2\r\n"
                                     << "script-security";
    QTest::newRow("up after blanks") << "  up /tmp/x.sh\n" + typical << "up";
    QTest::newRow("double-dash form") << QByteArray("--plugin /lib/evil.so\n") << "plugin";
    QTest::newRow("tab after the name") << QByteArray("route-up\tcmd\n") << "route-up";
    QTest::newRow("upper case") << QByteArray("UP x\n") << "UP";
    QTest::newRow("quoted name") << QByteArray("\"script-security\" 2\n\"up\" \"/x\"\n") << "script-security";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFup /x\nclient\n") << "up";
    QTest::newRow("including another file") << QByteArray("config \"/vpn/config/ca.crt\"\n") << "config";
    QTest::newRow("a word that only starts alike") << QByteArray("up-delay\n") << "up-delay";
    QTest::newRow("hidden in an inline block")
        << QByteArray("<ca>\nup /x\n</ca>\n") << "<ca> with content of another kind";
    QTest::newRow("after an inline block") << "<ca>\n" + kCertificate + "</ca>\ndown x\n"
                                           << "down";
    for (const char* name : {"log",
                             "log-append",
                             "status",
                             "writepid",
                             "replay-persist",
                             "management",
                             "cd",
                             "chroot",
                             "tmp-dir",
                             "askpass",
                             "pkcs12",
                             "secret",
                             "echo",
                             "setenv",
                             "daemon",
                             "http-proxy",
                             "dev-node",
                             "providers",
                             "engine",
                             "memstats",
                             "genkey",
                             "ignore-unknown-option",
                             "capath",
                             "crl-verify",
                             "lport",
                             "tls-server"})
        QTest::addRow("option: %s", name) << typical + name + " /tmp/marker 1\n" << QString::fromLatin1(name);
    QTest::newRow("auth-user-pass with a file")
        << QByteArray("auth-user-pass /etc/shadow\n") << "auth-user-pass";
    QTest::newRow("auth-user-pass asking on a console the program does not have")
        << QByteArray("auth-user-pass\n") << "auth-user-pass";
    QTest::newRow("ca outside the config folder")
        << QByteArray("ca /etc/ssl/private/x.pem\n") << "ca naming a file the program did not write";
    QTest::newRow("cert through a folder above") << QByteArray("cert \"/vpn/config/../config/c1.crt\"\n")
                                                 << "cert naming a file the program did not write";
    QTest::newRow("key with no file") << QByteArray("key\n") << "key naming a file the program did not write";
    QTest::newRow("tls-crypt marked inline")
        << QByteArray("tls-crypt [inline]\n") << "tls-crypt naming a file the program did not write";
    QTest::newRow("proto tcp-server")
        << QByteArray("proto tcp-server\n") << "proto with a transport that listens";
    QTest::newRow("proto tcp6-server")
        << QByteArray("proto tcp6-server\n") << "proto with a transport that listens";
    QTest::newRow("remote with tcp-server")
        << QByteArray("remote 127.0.0.1 1194 tcp4-server\n") << "remote with a transport that listens";
    QTest::newRow("client transports")
        << QByteArray("client\nproto tcp-client\nproto udp6\nremote h 1 tcp\nremote h\n") << QString();

    // A client that only dials out: OpenVPN 2.6 listens without a remote, and a UDP connection binds
    // its local port unless nobind or pull is given; a TCP client binds none.
    const QByteArray tls = "tls-client\ndev tun\nifconfig 10.200.0.1 10.200.0.2\n";
    QTest::newRow("no remote") << tls + "port 443\n"
                               << "no remote: OpenVPN would wait for a peer";
    QTest::newRow("no remote, pulling")
        << QByteArray("client\nport 443\n") << "no remote: OpenVPN would wait for a peer";
    const QString bound = QStringLiteral("a UDP connection bound to a local port (no nobind, no pull)");
    QTest::newRow("UDP without nobind or pull") << tls + "remote 127.0.0.1 1194\nport 443\n" << bound;
    QTest::newRow("UDP by its own remote")
        << tls + "proto tcp-client\nremote h 1 tcp-client\nremote h 1 udp\n"
        << bound;
    QTest::newRow("UDP by the last proto") << tls + "proto tcp-client\nremote h 1\nproto udp4\n" << bound;
    QTest::newRow("UDP with nobind") << tls + "remote h 1194\nnobind\n" << QString();
    QTest::newRow("UDP with pull") << tls + "remote h 1194\npull\nport 443\n" << QString();
    QTest::newRow("TCP client with a port") << tls + "proto tcp-client\nremote h 1194\nport 443\n"
                                            << QString();
    QTest::newRow("no client role") << QByteArray("dev tun\nremote h 1194\nnobind\n")
                                    << "no client or tls-client";
    QTest::newRow("escaped blank hiding a listening transport")
        << QByteArray("client\nremote 127.0.0.1 \\ \"1194\"tcp-server\n")
        << "remote with a transport that listens";

    // No data channel without encryption or authentication, in any spelling OpenVPN takes.
    for (const char* line :
         {"cipher none", "data-ciphers none", "data-ciphers AES-256-GCM:none",
          "data-ciphers AES-256-GCM:?NONE", "data-ciphers-fallback none", "auth none", "auth None"})
        QTest::addRow("%s", line) << dialing + line + "\n"
                                  << QString::fromLatin1(QByteArray(line).split(' ').first() + " with none");
    QTest::newRow("ciphers without none")
        << dialing + "cipher AES-256-GCM\ndata-ciphers AES-256-GCM:?CHACHA20-POLY1305\nauth SHA256\n"
        << QString();

    // Level 7 logs the data channel's keys and the HMAC keys of ta.key.
    for (const char* line : {"verb 0", "verb 6", "verb 06"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QString();
    for (const char* line :
         {"verb 7", "verb 11", "verb 1000", "verb 7x", "verb -1", "verb", "verb 3 3", "verb +7"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QStringLiteral("verb above 6");

    QTest::newRow("push-peer-info") << dialing + "push-peer-info\n"
                                    << "push-peer-info";

    // The program's own pull filters come first; the served file may only drop more.
    QTest::newRow("pull-filter ignore") << dialing + "pull-filter ignore \"route-gateway\"\n" << QString();
    for (const char* line : {"pull-filter accept \"verb\"", "pull-filter reject \"x\"", "pull-filter"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QStringLiteral("pull-filter other than ignore");

    // The device networks only: neither the default route (whole or in pieces) nor the name service.
    const QString tooWide = QStringLiteral(" to the default route or a network of fewer than %1 bits");
    for (const char* line :
         {"route 0.0.0.0 0.0.0.0", "route 0.0.0.0 128.0.0.0", "route 128.0.0.0 128.0.0.0 vpn_gateway",
          "route 64.0.0.0 192.0.0.0", "route 10.0.0.0 254.0.0.0", "route 10.0.0.0 0", "route 10.0.0.0 0x0",
          "route 10.0.0.0 255.255.256.0", "route"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QStringLiteral("route") + tooWide.arg(8);
    for (const char* line : {"route 10.0.0.0 255.0.0.0", "route 192.168.1.0 255.255.255.0 10.8.0.1 5",
                             "route 10.8.0.1", "route 10.9.0.0 default", "route vpn.example.com"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QString();
    for (const char* line : {"route-ipv6 ::/0", "route-ipv6 ::/1", "route-ipv6 8000::/1",
                             "route-ipv6 2000::/3", "route-ipv6 fd00::/x", "route-ipv6 fd00::/129"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QStringLiteral("route-ipv6") + tooWide.arg(16);
    for (const char* line : {"route-ipv6 fd00:9::/64", "route-ipv6 fd00::/16", "route-ipv6 fd00::1"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QString();
    for (const char* name :
         {"redirect-gateway", "redirect-private", "dhcp-option", "dns", "block-outside-dns"})
        QTest::addRow("%s", name) << dialing + name + " def1\n"
                                  << QString::fromLatin1(name) + QStringLiteral(" without a full tunnel");
    for (const char* name : {"route-method", "register-dns", "ip-win32"})
        QTest::addRow("%s", name) << dialing + name + " exe\n" << QString::fromLatin1(name);

    // The control channel encrypted and authenticated, TLS 1.2 or later.
    const QString weakCipher =
        QStringLiteral("tls-cipher without encryption, authentication or security level");
    for (const char* list :
         {"\"ECDHE-ECDSA-NULL-SHA:@SECLEVEL=0\"", "eNULL", "DEFAULT:aNULL", "ADH-AES256-SHA",
          "AECDH-AES128-SHA", "DEFAULT:@SECLEVEL=0", "DEFAULT,NULL-SHA256", "\"DEFAULT NULL-MD5\"",
          "TLS-ECDHE-RSA-WITH-NULL-SHA", "COMPLEMENTOFALL", "kRSA+eNULL"})
        QTest::addRow("tls-cipher %s", list) << dialing + "tls-cipher " + list + "\n" << weakCipher;
    for (const char* list : {"DEFAULT:!aNULL:!eNULL", "HIGH:-NULL", "DEFAULT:@SECLEVEL=2",
                             "TLS-ECDHE-RSA-WITH-AES-256-GCM-SHA384"})
        QTest::addRow("tls-cipher %s", list) << dialing + "tls-cipher " + list + "\n" << QString();
    for (const char* suites :
         {"TLS_SHA256_SHA256", "TLS_AES_128_GCM_SHA256:TLS_SHA384_SHA384", "TLS_NULL_SHA256"})
        QTest::addRow("tls-ciphersuites %s", suites) << dialing + "tls-ciphersuites " + suites + "\n"
                                                     << QStringLiteral("tls-ciphersuites without encryption");
    for (const char* line : {"tls-version-min 1.0", "tls-version-min 1.1 or-highest", "tls-version-max 1.1",
                             "tls-version-min", "tls-version-max 1.0"})
        QTest::addRow("%s", line) << dialing + line + "\n"
                                  << QString::fromLatin1(line).section(QLatin1Char(' '), 0, 0) +
                                         QStringLiteral(" below 1.2");
    for (const char* line : {"tls-version-min 1.2 or-highest", "tls-version-max 1.2", "tls-version-min 1.3",
                             "tls-cert-profile legacy", "tls-cert-profile suiteb"})
        QTest::addRow("%s", line) << dialing + line + "\n" << QString();
    QTest::newRow("tls-cert-profile insecure") << dialing + "tls-cert-profile insecure\n"
                                               << QStringLiteral("tls-cert-profile insecure");
    // The client compresses what it sends only with "yes" (a compression oracle on the data channel).
    QTest::newRow("allow-compression yes") << dialing + "allow-compression yes\n"
                                           << QStringLiteral("allow-compression yes");

    // OpenVPN writes a remote it cannot resolve into its log.
    QTest::newRow("remote naming the log's success text")
        << QByteArray("client\nremote \"Initialization Sequence Completed\" 1194\n")
        << "remote with a host or port that names none";
    QTest::newRow("remote port with a blank")
        << QByteArray("client\nremote h \"1194 x\"\n") << "remote with a host or port that names none";
    QTest::newRow("remote host and port forms")
        << QByteArray("client\nremote vpn-1.example.com openvpn\nremote fd00::1 1194 udp6\nremote 10.0.0.1\n")
        << QString();
    QTest::newRow("connection block")
        << QByteArray("<connection>\nremote x\n</connection>\n") << "<connection>";
    QTest::newRow("dh block") << "<dh>\n" + kCertificate + "</dh>\n"
                              << "<dh>";
    QTest::newRow("key block holding a certificate") << "<key>\n" + kCertificate + "</key>\n"
                                                     << "<key> with content of another kind";
    QTest::newRow("unreadable") << QByteArray("client\nup \"/tmp/x\n")
                                << "unreadable: a quotation left open on line 2";
    QTest::newRow("a bare double dash") << QByteArray("client\n--\n") << "--";
    QTest::newRow("an empty option name") << QByteArray("client\n\"\" x\n") << "(an empty option name)";
    QTest::newRow("name shown without control or long text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFup x\n") << "???up";
}

void TestClientConfig::allowlist() {
    QFETCH(QByteArray, config);
    QFETCH(QString, refusal);
    const service::client_config::Verdict verdict = service::client_config::check(config, kOwnFiles);
    QCOMPARE(verdict.accepted, refusal.isEmpty());
    QCOMPARE(verdict.refusal, refusal);
}

void TestClientConfig::fullTunnel_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("refusal"); // with a full tunnel; empty: accepted
    for (const char* line : {"redirect-gateway def1 block-local", "redirect-private", "route 0.0.0.0 0.0.0.0",
                             "route 128.0.0.0 128.0.0.0", "route-ipv6 ::/0", "dhcp-option DNS 10.8.0.1",
                             "dns server 1 address 10.8.0.1", "block-outside-dns"})
        QTest::addRow("%s", line) << QByteArray(line) << QString();
    // What a full tunnel does not change.
    QTest::newRow("pull-filter accept")
        << QByteArray("pull-filter accept \"verb\"") << QStringLiteral("pull-filter other than ignore");
    QTest::newRow("route-method") << QByteArray("route-method exe") << QStringLiteral("route-method");
    QTest::newRow("tls-version-min 1.0")
        << QByteArray("tls-version-min 1.0") << QStringLiteral("tls-version-min below 1.2");
}

// The deployment's full tunnel lets the served file take the default route and the name service,
// and nothing else.
void TestClientConfig::fullTunnel() {
    QFETCH(QByteArray, line);
    QFETCH(QString, refusal);
    const QByteArray config = "client\nremote 127.0.0.1 1194\n" + line + "\n";
    const service::client_config::Verdict full =
        service::client_config::check(config, kOwnFiles, service::client_config::Options{true});
    QCOMPARE(full.refusal, refusal);
    QCOMPARE(full.accepted, refusal.isEmpty());
    QVERIFY(!service::client_config::check(config, kOwnFiles).accepted);
}

void TestClientConfig::credentialFiles_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("holds");

    const QByteArray twoCerts = kCertificate + "\r\n" + kCertificate;
    QTest::newRow("certificate") << Kind::Certificates << kCertificate << true;
    QTest::newRow("chain, CR LF and blank lines") << Kind::Certificates << twoCerts << true;
    QTest::newRow("key") << Kind::PrivateKey << kPrivateKey << true;
    QTest::newRow("EC key with parameters")
        << Kind::PrivateKey
        << "-----BEGIN EC PARAMETERS-----\nBggqhkjOPQMBBw==\n-----END EC PARAMETERS-----\n" +
               QByteArray(kPrivateKey).replace("PRIVATE KEY", "EC PRIVATE KEY")
        << true;
    QTest::newRow("static key") << Kind::StaticKey << staticKey() << true;

    QTest::newRow("empty") << Kind::Certificates << QByteArray() << false;
    QTest::newRow("configuration lines before a certificate")
        << Kind::Certificates << "script-security 2\nup /tmp/x\n" + kCertificate << false;
    QTest::newRow("configuration lines after a certificate")
        << Kind::Certificates << kCertificate + "up /tmp/x\n"
        << false;
    QTest::newRow("configuration lines inside a certificate")
        << Kind::Certificates << QByteArray(kCertificate).replace("MIIB", "up /x\nMIIB") << false;
    QTest::newRow("a key where a certificate goes") << Kind::Certificates << kPrivateKey << false;
    QTest::newRow("a certificate where a key goes") << Kind::PrivateKey << kCertificate << false;
    QTest::newRow("two keys") << Kind::PrivateKey << kPrivateKey + kPrivateKey << false;
    QTest::newRow("encrypted key") << Kind::PrivateKey
                                   << QByteArray(kPrivateKey).replace("PRIVATE KEY", "ENCRYPTED PRIVATE KEY")
                                   << false;
    QTest::newRow("block never ended")
        << Kind::Certificates << kCertificate.left(kCertificate.size() - 26) << false;
    QTest::newRow("empty block") << Kind::Certificates
                                 << QByteArray("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n")
                                 << false;
    QTest::newRow("not base64") << Kind::Certificates << QByteArray(kCertificate).replace("MIIB", "MI#B")
                                << false;
    QTest::newRow("static key one digit short")
        << Kind::StaticKey
        << staticKey().replace("0123456789abcdef0123456789ABCDEF\n-----END",
                               "0123456789abcdef0123456789ABCDE\n-----END")
        << false;
    QTest::newRow("static key with a comment after it") << Kind::StaticKey << staticKey() + "# up /x\n"
                                                        << false;
    QTest::newRow("certificate where a static key goes") << Kind::StaticKey << kCertificate << false;
}

void TestClientConfig::credentialFiles() {
    QFETCH(Kind, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, holds);
    QCOMPARE(service::credential_files::holds(kind, content), holds);
}

// The two profiles that connect through a real tunnel (test_real_tunnel_allowlisted_*) are accepted
// and hold every allowed option between them, so each one is shown to work.
void TestClientConfig::allowlistedProfilesCoverTheAllowlist() {
    const QDir folder(QStringLiteral(PELLUCOR_SOURCE_DIR "/tests/data/allowlisted-profile"));
    QSet<QByteArray> used;
    for (const QString& name : {QStringLiteral("client.ovpn"), QStringLiteral("alternatives.ovpn"),
                                QStringLiteral("full-tunnel.ovpn")}) {
        QFile file(folder.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray profile = file.readAll();
        const service::client_config::Options options{name == QStringLiteral("full-tunnel.ovpn")};
        const service::client_config::Verdict verdict =
            service::client_config::check(profile, kOwnFiles, options);
        QVERIFY2(verdict.accepted, qPrintable(name + QStringLiteral(": ") + verdict.refusal));
        for (const auto& directive : service::openvpn_config::read(profile).directives)
            used.insert(directive.name);
    }
    // The credential options come from the lines the program appends.
    for (const char* appended : {"ca", "cert", "key", "tls-auth"})
        used.insert(appended);
    QStringList missing;
    for (const QByteArray& option : service::client_config::allowedOptions()) {
        if (!used.contains(option) && option != "tls-crypt")
            missing << QString::fromLatin1(option);
    }
    missing.sort();
    QCOMPARE(missing, QStringList());
}

QTEST_GUILESS_MAIN(TestClientConfig)
#include "test_client_config.moc"
