// Which layer a failed exchange with the region service is told as, from the socket's and the TLS
// handshake's own errors; the texts in both languages and the PLR.log line.

#include "service_diagnosis.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(ServiceFault)

namespace {

const QString kAddress = QStringLiteral("127.9.0.1");
constexpr quint16 kPort = 8092;

} // namespace

class TestServiceDiagnosis : public QObject {
    Q_OBJECT

private slots:
    void connectFailure_data();
    void connectFailure();
    void handshakeFailure_data();
    void handshakeFailure();
    void everyFaultSaysWhatToDo();
    void logLine();
};

void TestServiceDiagnosis::connectFailure_data() {
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    QTest::addColumn<ServiceFault>("fault");

    QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError << ServiceFault::ConnectionRefused;
    // Qt reports both ENETUNREACH and EHOSTUNREACH as a network error.
    QTest::newRow("network or host unreachable") << QAbstractSocket::NetworkError << ServiceFault::NoRoute;
    QTest::newRow("socket time-out") << QAbstractSocket::SocketTimeoutError << ServiceFault::NoAnswer;
    QTest::newRow("anything else is not guessed at")
        << QAbstractSocket::SocketResourceError << ServiceFault::Unknown;
}

void TestServiceDiagnosis::connectFailure() {
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(ServiceFault, fault);
    const QString text = QStringLiteral("the socket's own words");
    const ServiceDiagnosis d = diagnoseConnectFailure(error, text, kAddress, kPort);
    QCOMPARE(d.fault, fault);
    QCOMPARE(d.evidence, QStringList{text});
    // The user sees which service it was.
    QVERIFY2(d.english.contains(QStringLiteral("127.9.0.1:8092")), qPrintable(d.english));
    QVERIFY2(d.chinese.contains(QStringLiteral("127.9.0.1:8092")), qPrintable(d.chinese));
}

void TestServiceDiagnosis::handshakeFailure_data() {
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<ServiceFault>("fault");

    using E = QSslError;
    QTest::newRow("self-signed") << QList<int>{E::SelfSignedCertificate}
                                 << ServiceFault::CertificateUntrusted;
    QTest::newRow("issuer unknown") << QList<int>{E::UnableToGetLocalIssuerCertificate,
                                                  E::UnableToVerifyFirstCertificate}
                                    << ServiceFault::CertificateUntrusted;
    QTest::newRow("expired") << QList<int>{E::CertificateExpired} << ServiceFault::CertificateDates;
    QTest::newRow("not yet valid") << QList<int>{E::CertificateNotYetValid} << ServiceFault::CertificateDates;
    QTest::newRow("another name") << QList<int>{E::HostNameMismatch} << ServiceFault::CertificateOtherName;
    // A foreign certificate's dates or name say nothing: it is not trusted in the first place.
    QTest::newRow("foreign and expired")
        << QList<int>{E::CertificateExpired, E::UnableToGetLocalIssuerCertificate}
        << ServiceFault::CertificateUntrusted;
    QTest::newRow("expired and for another name")
        << QList<int>{E::HostNameMismatch, E::CertificateExpired} << ServiceFault::CertificateDates;
    QTest::newRow("no certificate error") << QList<int>{} << ServiceFault::Unknown;
    QTest::newRow("an error of no known kind") << QList<int>{E::PathLengthExceeded} << ServiceFault::Unknown;
}

void TestServiceDiagnosis::handshakeFailure() {
    QFETCH(QList<int>, errors);
    QFETCH(ServiceFault, fault);
    QList<QSslError> sslErrors;
    QStringList texts;
    for (int e : errors) {
        sslErrors << QSslError(static_cast<QSslError::SslError>(e));
        texts << sslErrors.last().errorString();
    }
    const QString socketText = QStringLiteral("SSL handshake failed: alert");
    const ServiceDiagnosis d = diagnoseHandshakeFailure(sslErrors, socketText);
    QCOMPARE(d.fault, fault);
    QCOMPARE(d.evidence, texts.isEmpty() ? QStringList{socketText} : texts);
}

void TestServiceDiagnosis::everyFaultSaysWhatToDo() {
    const QList<ServiceDiagnosis> all{
        diagnoseConnectFailure(QAbstractSocket::ConnectionRefusedError, QStringLiteral("r"), kAddress, kPort),
        diagnoseConnectFailure(QAbstractSocket::NetworkError, QStringLiteral("n"), kAddress, kPort),
        diagnoseConnectFailure(QAbstractSocket::SocketResourceError, QStringLiteral("u"), kAddress, kPort),
        diagnoseNoAnswer(kAddress, kPort, QStringLiteral("connect timed out")),
        diagnoseHandshakeFailure({QSslError(QSslError::SelfSignedCertificate)}, QString()),
        diagnoseHandshakeFailure({QSslError(QSslError::CertificateExpired)}, QString()),
        diagnoseHandshakeFailure({QSslError(QSslError::HostNameMismatch)}, QString()),
        diagnoseHandshakeFailure({}, QStringLiteral("x")),
        diagnoseAccountRefused(),
        diagnoseRefusedFile(QStringLiteral("ta.key"), QStringLiteral("not an OpenVPN static key alone")),
    };
    QSet<QString> english;
    QSet<QString> chinese;
    for (const ServiceDiagnosis& d : all) {
        QVERIFY(!d.isEmpty());
        QVERIFY(!d.evidence.isEmpty());
        QVERIFY2(!d.chinese.contains(QLatin1Char('%')) && !d.english.contains(QLatin1Char('%')),
                 qPrintable(d.english));
        // Chinese text for the Chinese interface, not the English one copied.
        QVERIFY2(d.chinese != d.english, qPrintable(d.english));
        QVERIFY(
            std::any_of(d.chinese.cbegin(), d.chinese.cend(), [](QChar c) { return c.unicode() >= 0x4e00; }));
        english.insert(d.english);
        chinese.insert(d.chinese);
    }
    QCOMPARE(english.size(), all.size());
    QCOMPARE(chinese.size(), all.size());
    // The time-out names the port a firewall may block.
    QVERIFY(all[3].english.contains(QStringLiteral("port 8092")));
    QVERIFY(all[3].chinese.contains(QStringLiteral("8092")));
    QVERIFY(all[5].english.contains(QStringLiteral("date")));
}

void TestServiceDiagnosis::logLine() {
    const ServiceDiagnosis d =
        diagnoseRefusedFile(QStringLiteral("client.ovpn"), QStringLiteral("check one"));
    QCOMPARE(serviceDiagnosisLogLine(d),
             QStringLiteral("Diagnosis: ") + d.english + QStringLiteral(" | client.ovpn: check one"));
    ServiceDiagnosis twoLines = d;
    twoLines.evidence << QStringLiteral("second");
    QVERIFY(serviceDiagnosisLogLine(twoLines).endsWith(QStringLiteral(" | client.ovpn: check one; second")));
}

QTEST_GUILESS_MAIN(TestServiceDiagnosis)
#include "test_service_diagnosis.moc"
