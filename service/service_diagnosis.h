#pragma once

// Why the region service could not be reached or did not provision, told from the evidence: the
// socket's error, the TLS errors of the handshake, the service's reply, the guard's refusal of a
// served file. Each diagnosis names the layer in plain words, in both languages, says what to do,
// and keeps what it was drawn from (never a secret). Pure functions; no widgets.

#include "diagnosis.h"

#include <QAbstractSocket>
#include <QList>
#include <QSslError>
#include <QString>
#include <QStringList>

namespace service {

enum class ServiceFault {
    None,
    NoRoute,              // no route to the service's network or host
    ConnectionRefused,    // nothing listens on the port (the service is down)
    NoAnswer,             // nothing came back within the limit: a firewall may drop the port
    CertificateUntrusted, // not signed by the region's authority
    CertificateOtherName, // for another name than the region's
    CertificateDates,     // expired or not yet valid: the computer's clock may be wrong
    AccountRefused,       // the service refused the group, user and password
    FileRefused,          // a served file failed the check of what it must hold
    Unknown,              // none of the above: what was seen is shown
};

using ServiceDiagnosis = Diagnosis<ServiceFault>;

// A TCP connection to address:port that failed with `error` (its text in `errorText`).
ServiceDiagnosis diagnoseConnectFailure(QAbstractSocket::SocketError error, const QString& errorText,
                                        const QString& address, quint16 port);

// Neither a connection nor a refusal within the limit (the connect or the TLS handshake).
ServiceDiagnosis diagnoseNoAnswer(const QString& address, quint16 port, const QString& step);

// A TLS handshake that failed with `errors` (empty when it failed without a certificate error;
// `errorText` is then the socket's own).
ServiceDiagnosis diagnoseHandshakeFailure(const QList<QSslError>& errors, const QString& errorText);

// The service answered the activation with a refusal.
ServiceDiagnosis diagnoseAccountRefused();

// A served file the guard refused: `file` its saved name, `check` which check refused it.
ServiceDiagnosis diagnoseRefusedFile(const QString& file, const QString& check);

} // namespace service
