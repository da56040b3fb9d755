// The list of credential files left for the uninstaller: its exact bytes, its permissions, and its
// removal once nothing is left to name.

#include "credentials_record.h"
#include "temp_install_root.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace login;

class TestCredentialsRecord : public QObject {
    Q_OBJECT

private slots:
    // Each file as its path, its size and its content's SHA-256, for the uninstaller to tell the
    // program's own file from another of the same name.
    void listIsUtf16WithWindowsSeparatorsAndCrLf() {
        const QByteArray bytes = login::credentials_record::listBytes(
            {writtenFile(QStringLiteral("C:/Program Files/OpenVPN/config/ca.crt"), "abc"), WrittenFile{},
             writtenFile(QStringLiteral("D:\\VPN\\配置/config/demo.key"), QByteArray())});
        const QString expected =
            QStringLiteral("C:\\Program Files\\OpenVPN\\config\\ca.crt\r\n3\r\n"
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n"
                           "D:\\VPN\\配置\\config\\demo.key\r\n0\r\n"
                           "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n");
        QByteArray utf16le;
        for (const QChar c : expected)
            utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        QCOMPARE(bytes, utf16le);
        QCOMPARE(bytes.mid(0, 4), QByteArray("C\0:\0", 4));
    }

    void recordedPrivatelyAndForgotten() {
        TempInstallRoot root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Parameter")));
        const QString list = login::credentials_record::recordPath(root.path());
        QCOMPARE(list, root.path() + QStringLiteral("/Parameter/credentials.lst"));

        const WrittenFile ca = writtenFile(QStringLiteral("/vpn/config/ca.crt"), "CA");
        QVERIFY(login::credentials_record::record(root.path(), {ca}));
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), login::credentials_record::listBytes({ca}));
        QCOMPARE(QFileInfo(list).permissions() & 0x0077, QFileDevice::Permissions());

        // Nothing written (a login that failed before its first file): no list.
        QVERIFY(login::credentials_record::record(root.path(), {WrittenFile{}, WrittenFile{}}));
        QVERIFY(!QFile::exists(list));

        QVERIFY(login::credentials_record::record(root.path(),
                                                  {writtenFile(QStringLiteral("/vpn/config/ta.key"), "TA")}));
        QVERIFY(login::credentials_record::forget(root.path()));
        QVERIFY(!QFile::exists(list));
        QVERIFY(login::credentials_record::forget(root.path()));
    }
};

QTEST_MAIN(TestCredentialsRecord)
#include "test_credentials_record.moc"
