/*
 * Turns the traces of a failed exchange into a ServiceDiagnosis: a fault code, advice in Chinese
 * and English, and the evidence behind it. Connect failures and refused files go through makeAt,
 * which puts an address or file name into both texts; handshake and account texts have no marker
 * and go straight to makeDiagnosis. A connect time-out is handed to diagnoseNoAnswer, so it reads
 * the same as one reported there directly. Nothing is kept between calls, so their order does not
 * matter.
 */
#include "service_diagnosis.h"

#include "service_log_lines.h"

namespace service {

namespace {

QString where(const QString& address, quint16 port) {
    return QStringLiteral("%1:%2").arg(address).arg(port);
}

// The texts with %1 standing for the service's address:port.
ServiceDiagnosis makeAt(ServiceFault fault, const DiagnosisTexts& texts, const QString& at,
                        QStringList evidence) {
    // Both texts must hold %1: QString::arg() warns and changes nothing when it finds no marker.
    // The evidence is not run through arg(), so a percent sign in a socket's message stays as it
    // is.
    ServiceDiagnosis d = makeDiagnosis(fault, texts, std::move(evidence));
    d.chinese = d.chinese.arg(at);
    d.english = d.english.arg(at);
    return d;
}

// A wrong clock can cause either error: set ahead, it makes a good certificate look expired; set
// back, not yet valid. Hence one fault for both.
bool isDateError(QSslError::SslError e) {
    return e == QSslError::CertificateExpired || e == QSslError::CertificateNotYetValid;
}

bool isNameError(QSslError::SslError e) {
    return e == QSslError::HostNameMismatch;
}

// Every error that says the chain does not lead to the region's authority.
bool isTrustError(QSslError::SslError e) {
    // Codes under default, such as a wrong name or date, do not count against the chain; if no
    // other test claims them, diagnoseHandshakeFailure ends with Unknown.
    switch (e) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::UnableToDecodeIssuerPublicKey:
    case QSslError::CertificateSignatureFailed:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::InvalidCaCertificate:
    case QSslError::SubjectIssuerMismatch:
    case QSslError::AuthorityIssuerSerialNumberMismatch:
    case QSslError::CertificateRevoked:
        return true;
    default:
        return false;
    }
}

constexpr DiagnosisTexts kUntrusted{
    "区域服务器的证书不受信任（不是由本程序信任的证书颁发机构签发的）。网络可能转接了连接（例如公司的安全网关"
    "）："
    "请换一个网络再试，或联系网络管理员或技术支持。",
    "The region service's certificate is not trusted: the authority this program trusts did not sign "
    "it. The network may be redirecting the connection; try another network, or ask support."};
constexpr DiagnosisTexts kOtherName{
    "区域服务器的证书是为其他名称签发的。网络可能把连接转到了其他服务器：请换一个网络再试，或联系技术支持。",
    "The region service's certificate was issued for another name. The network may be sending the "
    "connection to another server: try another network, or contact support."};
constexpr DiagnosisTexts kDates{
    "区域服务器的证书已过期或尚未生效。请检查电脑的日期、时间和时区是否正确；如正确，请联系技术支持。",
    "The region service's certificate has expired or is not yet valid. Check that the computer's date, "
    "time and time zone are right; if they are, contact support."};

} // namespace

ServiceDiagnosis diagnoseConnectFailure(QAbstractSocket::SocketError error, const QString& errorText,
                                        const QString& address, quint16 port) {
    const QString at = where(address, port);
    const QStringList evidence{errorText};
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return makeAt(
            ServiceFault::ConnectionRefused,
            {"区域服务器 %1 拒绝了连接：服务没有运行，或端口不对。请稍后再试；如仍失败，请联系技术支持。",
             "The region service at %1 refused the connection: the service is not running there, "
             "or the port is wrong. Try again later; if it keeps failing, contact support."},
            at, evidence);
    case QAbstractSocket::NetworkError:
        return makeAt(
            ServiceFault::NoRoute,
            {"无法到达区域服务器 %1（没有到它的网络路由，或主机不可达）。请检查本机的网络连接和网关。",
             "The region service at %1 cannot be reached (no route to its network, or the host "
             "is unreachable). Check this computer's network connection and gateway."},
            at, evidence);
    case QAbstractSocket::SocketTimeoutError:
        return diagnoseNoAnswer(address, port, errorText);
    // Host lookup and proxy errors also end here, told apart only by the socket's text in the
    // evidence.
    default:
        return makeAt(ServiceFault::Unknown,
                      {"无法连接区域服务器 %1，原因不明。请将 PLR.log 发给技术支持。",
                       "The connection to the region service at %1 failed for a reason the program does "
                       "not know. Send PLR.log to support."},
                      at, evidence);
    }
}

ServiceDiagnosis diagnoseNoAnswer(const QString& address, quint16 port, const QString& step) {
    const QString at = where(address, port);
    ServiceDiagnosis d = makeDiagnosis(
        ServiceFault::NoAnswer,
        {"区域服务器 %1 在时限内没有应答。防火墙可能阻止了 TCP 端口 "
         "%2：请让网络管理员放行该端口，或换一个网络再试。",
         "The region service at %1 did not answer within the time limit. A firewall may block TCP port %2: "
         "ask your network administrator to open it, or try another network."},
        {step});
    d.chinese = d.chinese.arg(at).arg(port);
    d.english = d.english.arg(at).arg(port);
    return d;
}

ServiceDiagnosis diagnoseHandshakeFailure(const QList<QSslError>& errors, const QString& errorText) {
    QStringList evidence;
    bool untrusted = false;
    bool dates = false;
    bool name = false;
    // The whole list is read before a fault is chosen, so the order of the errors does not matter
    // and every error's text reaches the evidence.
    for (const QSslError& e : errors) {
        evidence << e.errorString();
        untrusted = untrusted || isTrustError(e.error());
        dates = dates || isDateError(e.error());
        name = name || isNameError(e.error());
    }
    if (evidence.isEmpty())
        evidence << errorText;
    // A certificate from a foreign authority says nothing by its dates or name: that comes first.
    if (untrusted)
        return makeDiagnosis(ServiceFault::CertificateUntrusted, kUntrusted, evidence);
    // Dates go before the name: a certificate both expired and issued for another name is reported
    // as CertificateDates, with both errors in the evidence.
    if (dates)
        return makeDiagnosis(ServiceFault::CertificateDates, kDates, evidence);
    if (name)
        return makeDiagnosis(ServiceFault::CertificateOtherName, kOtherName, evidence);
    // Reached with an empty list, or with errors that none of the three tests knows.
    return makeDiagnosis(
        ServiceFault::Unknown,
        {"与区域服务器的安全连接（TLS）失败，原因不明。请将 PLR.log 发给技术支持。",
         "The secure connection (TLS) to the region service failed for a reason the program does "
         "not know. Send PLR.log to support."},
        evidence);
}

ServiceDiagnosis diagnoseAccountRefused() {
    return makeDiagnosis(
        ServiceFault::AccountRefused,
        {"区域服务器拒绝了此账号：请检查域、用户名和密码，以及所选的区域；账号也可能已停用，请联系管理员。",
         "The region service refused this account: check the domain, user name and password, and "
         "the region chosen; the account may also be disabled, ask its administrator."},
        {QStringLiteral("the service answered the activation with a refusal")});
}

// Reuses makeAt with the file name, not an address, as %1. The check goes into the evidence alone:
// file "a.crt" and check "empty" give "a.crt: empty".
ServiceDiagnosis diagnoseRefusedFile(const QString& file, const QString& check) {
    return makeAt(ServiceFault::FileRefused,
                  {"区域服务器发来的文件 %1 未通过检查，没有被保存，OpenVPN 不会使用它。请联系技术支持（附上 "
                   "PLR.log）。",
                   "A file the region service sent, %1, failed its check and was not saved; OpenVPN will "
                   "not use it. Contact support with PLR.log."},
                  file, {file + QStringLiteral(": ") + check});
}

} // namespace service
