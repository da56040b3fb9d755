// The diagnostics file for support: what support needs is in it, and no secret of the session is,
// in any encoding a reader could find it in.

#include "diagnosis_report.h"
#include "support_report.h"
#include "test_tunnel_fixture.h"

#include <QtTest>

using namespace tunnel;

namespace {

const QString kPassword = QStringLiteral("Pa55-w0rd!Kiln#7");
const QStringList kKeyBody = {
    QStringLiteral("MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7sEcReTkEyBody1"),
    QStringLiteral("q3LxWfR0tsecretPrivateKeyLineNumberTwoZZ8u7y6t5r4e3w2q1a0s9d8f7g6h")};
const QStringList kTaKey = {QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"),
                            QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90")};
const QString kInlineSecret = QStringLiteral("deadbeefcafebabe0011223344556677");
const QString kProtected = QStringLiteral("enc:v1:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0MjQyNDI=");

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

QString T(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

class TestSupportReport final : public QObject {
    Q_OBJECT
private slots:
    void aSessionWithKnownSecretsLeavesNoneInTheFile() {
        TunnelFixture f;
        const QString root = f.makeOpenVpnRoot(true, false);
        f.ctx.paths.openVpnFolder = root;
        f.ctx.session.account =
            LoginAccount{QStringLiteral("PlantA"), QStringLiteral("eng@example.com"), kPassword};
        const QString nl = QStringLiteral("\n");
        f.write(QStringLiteral("vpn/config/demo.key"),
                (T("-----BEGIN PRIVATE KEY-----\n") + kKeyBody.join(nl) + T("\n-----END PRIVATE KEY-----\n"))
                    .toUtf8());
        f.write(QStringLiteral("vpn/config/ta.key"),
                (T("#\n# 2048 bit OpenVPN static key\n#\n-----BEGIN OpenVPN Static key V1-----\n") +
                 kTaKey.join(nl) + T("\n-----END OpenVPN Static key V1-----\n"))
                    .toUtf8());
        f.ctx.session.provisionedFiles.clientKey = f.path(QStringLiteral("vpn/config/demo.key"));
        f.ctx.session.provisionedFiles.tlsAuthKey = f.path(QStringLiteral("vpn/config/ta.key"));
        f.write(QStringLiteral("vpn/config/client.ovpn"),
                (T("client\r\ndev tun\r\nproto udp\r\nremote 127.0.0.1 1194\r\n<tls-auth>\r\n") +
                 kInlineSecret + T("\r\n</tls-auth>\r\n<key>\r\n") + kKeyBody.at(0) +
                 T("\r\n</key>\r\nkey-direction 1\r\n"))
                    .toUtf8());
        f.write(QStringLiteral("Parameter/UseInfo.json"),
                (T("[{\"password\": \"") + kProtected + T("\", \"remember\": true}]")).toUtf8());
        // Secrets that reached the logs by some fault elsewhere still do not travel on.
        f.log.warning(QStringLiteral("a line that should never hold ") + kPassword);
        f.log.warning(QStringLiteral("a key line: ") + kTaKey.at(1));
        f.write(QStringLiteral("openvpn.log"),
                (T("2027-01-03 21:00:00 OpenVPN 2.6.14 x86_64-pc-linux-gnu [SSL (OpenSSL)]\n"
                   "2027-01-03 21:00:01 TLS Error: TLS handshake failed\n-----BEGIN PRIVATE KEY-----\n") +
                 kKeyBody.at(1) + T("\n-----END PRIVATE KEY-----\n"))
                    .toUtf8());
        reportTunnelDiagnosis(f.ctx.tunnel, f.ctx.log, diagnoseFailedStart(f.ctx.platform, f.ctx.tunnel));

        const QByteArray report =
            buildSupportReport(f.ctx, SupportReportExtras{QStringLiteral("1.5 (144 dpi)")});

        QStringList secrets{kPassword, kInlineSecret, kProtected};
        secrets += kKeyBody;
        secrets += kTaKey;
        for (const QString& secret : secrets) {
            QVERIFY2(!report.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!report.contains(utf16(secret, false)), qPrintable(secret));
            QVERIFY2(!report.contains(utf16(secret, true)), qPrintable(secret));
            QVERIFY2(!report.contains(secret.toUtf8().toBase64()), qPrintable(secret));
            // Base64 of the secret starting at any of the three alignments it can take in a longer text.
            for (int shift = 1; shift < 3; ++shift) {
                const QByteArray inner = (QByteArray(shift, 'x') + secret.toUtf8()).toBase64().mid(4);
                QVERIFY2(!report.contains(inner.left(inner.size() - 4)), qPrintable(secret));
            }
        }

        // What support needs is there.
        const QString text = QString::fromUtf8(report);
        for (const QString& expected :
             {QStringLiteral("program: Pellucor Viewer 1.4.0"),
              QStringLiteral("OpenVPN: OpenVPN 2.6.14 x86_64-pc-linux-gnu [SSL (OpenSSL)]"),
              QStringLiteral("display scale: 1.5 (144 dpi)"), QStringLiteral("tunnel server: 10.8.0.1"),
              QStringLiteral("OpenVPN: %1 (bin/%2 present)")
                  .arg(root, QString::fromStdString(platform::imageName("openvpn"))),
              QStringLiteral("manager tool: not set"), QStringLiteral("== network interfaces and routes =="),
              QStringLiteral("== proxy =="), QStringLiteral("Diagnosis: The tunnel server does not answer"),
              QStringLiteral("remote 127.0.0.1 1194"),
              QStringLiteral("<tls-auth> ... </tls-auth> [inline block removed]"),
              QStringLiteral("<key> ... </key> [inline block removed]"), QStringLiteral("key-direction 1"),
              QStringLiteral("TLS Error: TLS handshake failed"), QStringLiteral("[PEM block removed]"),
              QStringLiteral("[line removed: it may hold a secret]")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    }

    void savedWholeToTheGivenPath() {
        TunnelFixture f;
        QString error;
        QVERIFY(saveSupportReport(f.ctx, {}, f.path(QStringLiteral("report.txt")), &error));
        QFile file(f.path(QStringLiteral("report.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("Pellucor Viewer diagnostics, "));
        QVERIFY(!saveSupportReport(f.ctx, {}, f.path(QStringLiteral("no/such/folder/report.txt")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSupportReport)
#include "test_support_report.moc"
