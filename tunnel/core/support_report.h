#pragma once

// The diagnostics file a user mails to support: one text file with what support asks for first
// (program and OpenVPN versions, the system and its display scale, the deployment in use, which tool
// folders hold their tools, the network interfaces and routes, the proxy, the last diagnoses, the
// tails of PLR.log and openvpn.log, the served profile's directives), and never a secret: no
// password, no private key, no ta.key or inline key block, no saved-password value. No widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppContext;

namespace tunnel {

// What the window knows and the core cannot ask for.
struct SupportReportExtras {
    QString displayScale; // e.g. "1.5 (144 dpi)"
};

// The report's text (UTF-8), secrets removed.
QByteArray buildSupportReport(AppContext& ctx, const SupportReportExtras& extras);

// Writes it, whole, to `path`; false with the reason.
bool saveSupportReport(AppContext& ctx, const SupportReportExtras& extras, const QString& path,
                       QString* error);

// The lines of an OpenVPN profile as support may see them: its directives, with inline blocks
// (<key>, <tls-auth>, <tls-crypt>, <secret>, ...) replaced by a note and key-bearing lines removed.
QStringList profileDirectivesForSupport(const QString& profileText);

// `text` with every line that holds one of `secrets` (or a PEM block) replaced by a note.
QString withoutSecrets(const QString& text, const QStringList& secrets);

} // namespace tunnel
