#pragma once

// Whether a client configuration from the service may be handed to OpenVPN, which runs with
// administrator rights. Only options on an allowlist pass: client options that neither start a
// program, load a library, read or write a file or folder of the configuration's choosing, open a
// listening or management socket, nor include another file (docs/decisions.md says why each group
// of OpenVPN 2.6's options is in or out). The credential options name one of the files the program
// itself writes, or come as an inline block whose content is checked for what it claims to be. Taken
// together, the options must make a TLS client that only dials out (no socket that waits for a peer,
// no UDP port bound), with an encrypted and authenticated data channel and control channel (TLS 1.2
// or later, no cipher without encryption or authentication), logging no key material, filtering
// nothing the server pushes in (only "pull-filter ignore"), and reaching the device networks only:
// no default route, no redirected gateway, no name service, unless the deployment says otherwise.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace service::client_config {

struct Verdict {
    bool accepted = false;
    // When refused: the refused directive or block tag (printable ASCII, shortened), or what could
    // not be read, with its line. Never a parameter or other text of the configuration.
    QString refusal;
};

// What the deployment lets a served configuration do beyond reaching the device networks.
struct Options {
    // The default route, the routing of the private networks and the name service may go through
    // the tunnel ("fullTunnel" of the deployment file).
    bool fullTunnel = false;
};

// `credentialFiles`: the full paths of the certificate and key files written beside the
// configuration, spelt as the lines the program appends spell them.
Verdict check(const QByteArray& config, const QStringList& credentialFiles, const Options& options = {});

// The names of the allowed options, in no particular order.
QList<QByteArray> allowedOptions();

} // namespace service::client_config
