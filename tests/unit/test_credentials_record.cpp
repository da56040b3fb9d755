// The list of credential files left for the uninstaller: its exact bytes, its permissions, and its
// removal once nothing is left to name.

#include "credentials_record.h"
#include "temp_install_root.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Checks the list of credential files byte by byte, then its life on disk. The first test compares
// the bytes with text encoded independently here. The second goes through record, a record with
// nothing to name and forget in a temporary install root, where each step relies on the state left
// by the one before.
class TestCredentialsRecord : public QObject {
    Q_OBJECT

private slots:
    void listIsUtf16WithWindowsSeparatorsAndCrLf() {
        // The empty middle entry must vanish altogether: three paths go in, two lines come out,
        // with no blank line between them.
        const QByteArray bytes =
            credentials_record::listBytes({QStringLiteral("C:/Program Files/OpenVPN/config/ca.crt"),
                                           QString(), QStringLiteral("D:\\VPN\\配置/config/demo.key")});
        const QString expected = QStringLiteral(
            "C:\\Program Files\\OpenVPN\\config\\ca.crt\r\nD:\\VPN\\配置\\config\\demo.key\r\n");
        QByteArray utf16le;
        // Low byte first, so U+914D becomes 4D 91.
        for (const QChar c : expected)
            utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        QCOMPARE(bytes, utf16le);
        // The text starts at byte 0, with no byte order mark. The length 4 is needed because the
        // literal holds zero bytes.
        QCOMPARE(bytes.mid(0, 4), QByteArray("C\0:\0", 4));
    }

    void recordedPrivatelyAndForgotten() {
        TempInstallRoot root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Parameter")));
        const QString list = credentials_record::recordPath(root.path());
        QCOMPARE(list, root.path() + QStringLiteral("/Parameter/credentials.lst"));

        QVERIFY(credentials_record::record(root.path(), {QStringLiteral("/vpn/config/ca.crt")}));
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), credentials_record::listBytes({QStringLiteral("/vpn/config/ca.crt")}));
        // The mask 0x0077 keeps just the group and other bits, which must all be clear.
        QCOMPARE(QFileInfo(list).permissions() & 0x0077, QFileDevice::Permissions());

        // Nothing written (a login that failed before its first file): no list.
        QVERIFY(credentials_record::record(root.path(), {QString(), QString()}));
        QVERIFY(!QFile::exists(list));

        QVERIFY(credentials_record::record(root.path(), {QStringLiteral("/vpn/config/ta.key")}));
        QVERIFY(credentials_record::forget(root.path()));
        QVERIFY(!QFile::exists(list));
        // Forgetting a list that is already gone counts as success.
        QVERIFY(credentials_record::forget(root.path()));
    }
};

QTEST_MAIN(TestCredentialsRecord)
#include "test_credentials_record.moc"
