// Which layer a failed exchange with the region service is told as, from the socket's and the TLS
// handshake's own errors; the texts in both languages and the PLR.log line.

#include "service_diagnosis.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(service::ServiceFault)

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
    QTest::addColumn<service::ServiceFault>("fault");

    QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError
                             << service::ServiceFault::ConnectionRefused;
    // Qt reports both ENETUNREACH and EHOSTUNREACH as a network error.
    QTest::newRow("network or host unreachable")
        << QAbstractSocket::NetworkError << service::ServiceFault::NoRoute;
    QTest::newRow("socket time-out") << QAbstractSocket::SocketTimeoutError
                                     << service::ServiceFault::NoAnswer;
    QTest::newRow("anything else is not guessed at")
        << QAbstractSocket::SocketResourceError << service::ServiceFault::Unknown;
}

void TestServiceDiagnosis::connectFailure() {
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(service::ServiceFault, fault);
    const QString text = QStringLiteral("the socket's own words");
    const service::ServiceDiagnosis d = service::diagnoseConnectFailure(error, text, kAddress, kPort);
    QCOMPARE(d.fault, fault);
    QCOMPARE(d.evidence, QStringList{text});
    // The user sees which service it was.
    QVERIFY2(d.english.contains(QStringLiteral("127.9.0.1:8092")), qPrintable(d.english));
    QVERIFY2(d.chinese.contains(QStringLiteral("127.9.0.1:8092")), qPrintable(d.chinese));
}

void TestServiceDiagnosis::handshakeFailure_data() {
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<service::ServiceFault>("fault");

    using E = QSslError;
    QTest::newRow("self-signed") << QList<int>{E::SelfSignedCertificate}
                                 << service::ServiceFault::CertificateUntrusted;
    QTest::newRow("issuer unknown") << QList<int>{E::UnableToGetLocalIssuerCertificate,
                                                  E::UnableToVerifyFirstCertificate}
                                    << service::ServiceFault::CertificateUntrusted;
    QTest::newRow("expired") << QList<int>{E::CertificateExpired} << service::ServiceFault::CertificateDates;
    QTest::newRow("not yet valid") << QList<int>{E::CertificateNotYetValid}
                                   << service::ServiceFault::CertificateDates;
    QTest::newRow("another name") << QList<int>{E::HostNameMismatch}
                                  << service::ServiceFault::CertificateOtherName;
    // A foreign certificate's dates or name say nothing: it is not trusted in the first place.
    QTest::newRow("foreign and expired")
        << QList<int>{E::CertificateExpired, E::UnableToGetLocalIssuerCertificate}
        << service::ServiceFault::CertificateUntrusted;
    QTest::newRow("expired and for another name")
        << QList<int>{E::HostNameMismatch, E::CertificateExpired} << service::ServiceFault::CertificateDates;
    QTest::newRow("no certificate error") << QList<int>{} << service::ServiceFault::Unknown;
    QTest::newRow("an error of no known kind")
        << QList<int>{E::PathLengthExceeded} << service::ServiceFault::Unknown;
}

void TestServiceDiagnosis::handshakeFailure() {
    QFETCH(QList<int>, errors);
    QFETCH(service::ServiceFault, fault);
    QList<QSslError> sslErrors;
    QStringList texts;
    for (int e : errors) {
        sslErrors << QSslError(static_cast<QSslError::SslError>(e));
        texts << sslErrors.last().errorString();
    }
    const QString socketText = QStringLiteral("SSL handshake failed: alert");
    const service::ServiceDiagnosis d = service::diagnoseHandshakeFailure(sslErrors, socketText);
    QCOMPARE(d.fault, fault);
    QCOMPARE(d.evidence, texts.isEmpty() ? QStringList{socketText} : texts);
}

void TestServiceDiagnosis::everyFaultSaysWhatToDo() {
    const QList<service::ServiceDiagnosis> all{
        service::diagnoseConnectFailure(QAbstractSocket::ConnectionRefusedError, QStringLiteral("r"),
                                        kAddress, kPort),
        service::diagnoseConnectFailure(QAbstractSocket::NetworkError, QStringLiteral("n"), kAddress, kPort),
        service::diagnoseConnectFailure(QAbstractSocket::SocketResourceError, QStringLiteral("u"), kAddress,
                                        kPort),
        service::diagnoseNoAnswer(kAddress, kPort, QStringLiteral("connect timed out")),
        service::diagnoseHandshakeFailure({QSslError(QSslError::SelfSignedCertificate)}, QString()),
        service::diagnoseHandshakeFailure({QSslError(QSslError::CertificateExpired)}, QString()),
        service::diagnoseHandshakeFailure({QSslError(QSslError::HostNameMismatch)}, QString()),
        service::diagnoseHandshakeFailure({}, QStringLiteral("x")),
        service::diagnoseAccountRefused(),
        service::diagnoseRefusedFile(QStringLiteral("ta.key"),
                                     QStringLiteral("not an OpenVPN static key alone")),
    };
    QSet<QString> english;
    QSet<QString> chinese;
    for (const service::ServiceDiagnosis& d : all) {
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
    const service::ServiceDiagnosis d =
        service::diagnoseRefusedFile(QStringLiteral("client.ovpn"), QStringLiteral("check one"));
    QCOMPARE(diagnosisLogLine(d),
             QStringLiteral("Diagnosis: ") + d.english + QStringLiteral(" | client.ovpn: check one"));
    service::ServiceDiagnosis twoLines = d;
    twoLines.evidence << QStringLiteral("second");
    QVERIFY(diagnosisLogLine(twoLines).endsWith(QStringLiteral(" | client.ovpn: check one; second")));
}

QTEST_GUILESS_MAIN(TestServiceDiagnosis)
#include "test_service_diagnosis.moc"
