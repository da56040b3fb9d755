#pragma once

// What the service sends as a certificate, a private key or an OpenVPN static key must be exactly
// that before it is written where OpenVPN, running with administrator rights, reads it: PEM blocks
// of the expected kinds and blank lines, nothing else. Text around the blocks is refused, so a file
// can never double as a configuration or hide anything for a reader less strict than this one.

#include <QByteArray>

namespace service::credential_files {

enum class Kind {
    Certificates, // one or more "CERTIFICATE" blocks (a CA file may hold a chain)
    PrivateKey,   // one unencrypted private key block, an "EC PARAMETERS" block allowed before it
    StaticKey,    // one "OpenVPN Static key V1" block of 256 bytes in hex, "#" comment lines before it
};

bool holds(Kind kind, const QByteArray& content);

} // namespace service::credential_files
