#pragma once

// Whether a client configuration from the service may be handed to OpenVPN, which runs with
// administrator rights. Only options on an allowlist pass: client options that neither start a
// program, load a library, read or write a file or folder of the configuration's choosing, open a
// listening or management socket, nor include another file (docs/decisions.md says why each group
// of OpenVPN 2.6's options is in or out). The credential options name one of the files the program
// itself writes, or come as an inline block whose content is checked for what it claims to be. Taken
// together, the options must make a TLS client that only dials out (no socket that waits for a peer,
// no UDP port bound), with an encrypted and authenticated data channel, logging no key material.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace client_config {

struct Verdict {
    bool accepted = false;
    // When refused: the refused directive or block tag (printable ASCII, shortened), or what could
    // not be read, with its line. Never a parameter or other text of the configuration.
    QString refusal;
};

// `credentialFiles`: the full paths of the certificate and key files written beside the
// configuration, spelt as the lines the program appends spell them.
Verdict check(const QByteArray& config, const QStringList& credentialFiles);

// The names of the allowed options, in no particular order.
QList<QByteArray> allowedOptions();

} // namespace client_config
