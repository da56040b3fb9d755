/*
 * Gathers a plain-text diagnostics report from the program's context and writes it to a file. The
 * text is built section by section from the session, the deployment, the system and files read
 * afresh from disk. Only the finished text is filtered against the session's secrets, so whatever
 * is added has to be appended before that last step. Files that cannot be read do not stop the
 * report; they count as empty text.
 */
#include "support_report.h"

#include "app_context.h"
#include "openvpn.h"
#include "openvpn_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

namespace tunnel {

namespace {

constexpr int kLogTailLines = 200;
const QString kRemoved = QStringLiteral("[line removed: it may hold a secret]");

QString section(const QString& title) {
    return QStringLiteral("\n== ") + title + QStringLiteral(" ==\n");
}

// A file that cannot be opened reads as empty text, just like an empty file, so callers need no
// error path. Bytes that are not UTF-8 become replacement characters and do not fail the read.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Empty lines at the end are dropped before counting, so they use up none of `count`: the lines
// "a", "b" and two empty ones give "b" for a count of 1. A shorter text comes back whole.
QStringList tail(const QString& text, int count) {
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(std::max(0, int(lines.size()) - count));
}

// The secrets of this session that must not reach the file: the password of the last login, and
// every line of the private key and the TLS-auth key that were provisioned.
QStringList sessionSecrets(const LoginSession& session, const QString& installRoot) {
    QStringList secrets;
    if (session.account && !session.account->password.isEmpty())
        secrets.append(session.account->password);
    for (const QString& path : {session.provisionedFiles.clientKey, session.provisionedFiles.tlsAuthKey}) {
        if (path.isEmpty())
            continue;
        for (const QString& line : readText(path).split(QLatin1Char('\n'))) {
            // Trimmed, so that the CR of a CR LF file does not become part of the secret and keep
            // it from matching.
            const QString trimmed = line.trimmed();
            // Shorter lines could match ordinary report text and remove what support needs;
            // comments and the PEM borders hold no key material.
            if (trimmed.size() >= 8 && !trimmed.startsWith(QLatin1Char('#')) &&
                !trimmed.startsWith(QLatin1String("-----")))
                secrets.append(trimmed);
        }
    }
    // The protected passwords of the saved accounts, as "UseInfo.json" keeps them.
    const QString accounts = readText(QDir(installRoot).filePath(QStringLiteral("Parameter/UseInfo.json")));
    for (const QString& marker : {QStringLiteral("enc:v1:"), QStringLiteral("dpapi:")}) {
        int at = accounts.indexOf(marker);
        while (at >= 0) {
            // The value runs from its marker up to the closing quote of the JSON string, marker
            // included: "enc:v1:AbC" gives enc:v1:AbC. The search then goes on behind the marker's
            // first character to find later accounts.
            const int end = accounts.indexOf(QLatin1Char('"'), at);
            secrets.append(accounts.mid(at, end < 0 ? -1 : end - at));
            at = accounts.indexOf(marker, at + 1);
        }
    }
    return secrets;
}

QString toolLine(const QString& what, const QString& folder, const QString& file) {
    // An empty folder is caught here because QDir would take it for the working directory and look
    // for the tool there.
    if (folder.isEmpty())
        return what + QStringLiteral(": not set");
    const bool there = QFileInfo::exists(QDir(folder).filePath(file));
    // One `arg` call with all values fills the places in a single pass, so a "%1" inside a
    // folder's name stays as it is.
    return QStringLiteral("%1: %2 (%3 %4)")
        .arg(what, folder, file, there ? QStringLiteral("present") : QStringLiteral("MISSING"));
}

QStringList interfacesAndRoutes() {
    QStringList lines;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        QStringList addresses;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addresses.append(QStringLiteral("%1/%2").arg(entry.ip().toString()).arg(entry.prefixLength()));
        lines.append(QStringLiteral("%1 [%2]%3: %4")
                         .arg(interface.humanReadableName(), interface.name(),
                              interface.flags().testFlag(QNetworkInterface::IsUp) ? QStringLiteral(" up")
                                                                                  : QStringLiteral(" down"),
                              addresses.join(QStringLiteral(", "))));
    }
    // Linux keeps its IPv4 routes here; elsewhere the interfaces above are what is shown.
    const QString routes = readText(QStringLiteral("/proc/net/route"));
    if (!routes.isEmpty()) {
        lines.append(QStringLiteral("routes (/proc/net/route):"));
        lines.append(routes.trimmed().split(QLatin1Char('\n')));
    }
    return lines;
}

// Asks the system which proxies an https request to the service would use. While no service is in
// use, the first region's address takes its place. A proxy's type appears as Qt's number, 3 for an
// HTTP proxy; its user and password are not written.
QStringList proxyLines(const LoginSession& session, const DeploymentSettings& deployment) {
    QStringList lines;
    const QString address =
        session.serviceAddress.isEmpty() ? deployment.regions[0].serviceAddress : session.serviceAddress;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(address);
    url.setPort(deployment.servicePort);
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))) {
        lines.append(proxy.type() == QNetworkProxy::NoProxy
                         ? QStringLiteral("%1: no proxy").arg(url.toString())
                         : QStringLiteral("%1: proxy type %2 at %3:%4")
                               .arg(url.toString())
                               .arg(int(proxy.type()))
                               .arg(proxy.hostName())
                               .arg(proxy.port()));
    }
    return lines;
}

} // namespace

// `openBlock` holds the tag's name while the loop is inside an inline block and is empty outside.
// Nothing inside is copied: the opening tag, its lines and the closing tag come out as one note at
// the place where the block closes.
QStringList profileDirectivesForSupport(const QString& profileText) {
    QStringList out;
    QString openBlock;
    for (QString line : profileText.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        const QString trimmed = line.trimmed();
        if (!openBlock.isEmpty()) {
            // Only the closing tag of the open block ends it, in any letter case; another tag
            // inside counts as content and is dropped.
            if (trimmed.compare(QStringLiteral("</%1>").arg(openBlock), Qt::CaseInsensitive) == 0) {
                out.append(QStringLiteral("<%1> ... </%1> [inline block removed]").arg(openBlock));
                openBlock.clear();
            }
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('<')) && trimmed.endsWith(QLatin1Char('>')) &&
            !trimmed.startsWith(QLatin1String("</"))) {
            openBlock = trimmed.mid(1, trimmed.size() - 2);
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';')))
            continue;
        out.append(trimmed);
    }
    // Without a closing tag every line after the opening one was dropped; the note tells support
    // that directives may be lacking.
    if (!openBlock.isEmpty())
        out.append(QStringLiteral("<%1> [unclosed inline block removed]").arg(openBlock));
    return out;
}

QString withoutSecrets(const QString& text, const QStringList& secrets) {
    QStringList out;
    bool inPem = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("-----BEGIN"))) {
            inPem = true;
            out.append(QStringLiteral("[PEM block removed]"));
        }
        // The line with BEGIN is tested for END too, so a block written on a single line closes at
        // once and the next line is kept. Without an END the rest of the text is left out.
        if (inPem) {
            if (line.contains(QLatin1String("-----END")))
                inPem = false;
            continue;
        }
        bool secret = false;
        // An empty secret is contained in every line and would remove the whole text, so it is
        // passed over.
        for (const QString& s : secrets)
            secret = secret || (!s.isEmpty() && line.contains(s));
        out.append(secret ? kRemoved : line);
    }
    return out.join(QLatin1Char('\n'));
}

QByteArray buildSupportReport(AppContext& ctx, const SupportReportExtras& extras) {
    QString text = QStringLiteral("Pellucor Viewer diagnostics, %1\n")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODate));

    const QStringList openVpnLog = tail(readText(ctx.tunnel.logPath), kLogTailLines);
    QString openVpnVersion = QStringLiteral("not known (no version line in openvpn.log)");
    // The whole log is searched, not just the tail shown below: OpenVPN writes its version when a
    // run starts, which can lie more than 200 lines back. A later match replaces an earlier one,
    // so the newest run's version is reported.
    for (const QString& line : readText(ctx.tunnel.logPath).split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QLatin1String(" OpenVPN "));
        // Nine is the length of " OpenVPN " with both blanks. The digit after it tells a version
        // line from others that name OpenVPN, and the text is kept from the name on.
        if (at >= 0 && line.mid(at + 9, 1).at(0).isDigit())
            openVpnVersion = line.mid(at + 1).trimmed();
    }

    text += section(QStringLiteral("versions"));
    text += QStringLiteral("program: Pellucor Viewer %1\n").arg(QStringLiteral(PELLUCOR_VERSION));
    text += QStringLiteral("OpenVPN: %1\n").arg(openVpnVersion);
    text += section(QStringLiteral("system"));
    text += QStringLiteral("%1 (%2 %3, %4)\n")
                .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                     QSysInfo::currentCpuArchitecture());
    text += QStringLiteral("display scale: %1\n")
                .arg(extras.displayScale.isEmpty() ? QStringLiteral("not known") : extras.displayScale);

    text += section(QStringLiteral("deployment"));
    for (int i = 0; i < DeploymentSettings::kRegionCount; ++i) {
        const RegionEndpoint& region = ctx.deployment.regions[static_cast<size_t>(i)];
        text += QStringLiteral("region %1: service %2:%3, name %4, trust %5, portal %6\n")
                    .arg(i)
                    .arg(region.serviceAddress)
                    .arg(ctx.deployment.servicePort)
                    .arg(region.serverName, region.trustAnchorFile, region.portalHost);
    }
    text += QStringLiteral("tunnel server: %1\n").arg(ctx.deployment.tunnelServerAddress);
    text += QStringLiteral("service in use: %1\n").arg(ctx.session.serviceAddress);
    text += QStringLiteral("tunnel counted as up: %1\n")
                .arg(ctx.tunnel.shared.tunnelUp ? QStringLiteral("yes") : QStringLiteral("no"));

    text += section(QStringLiteral("tool folders"));
    const QString vpnBin = QStringLiteral("bin/") + QString::fromStdString(platform::imageName("openvpn"));
    text += toolLine(QStringLiteral("OpenVPN"), ctx.paths.openVpnFolder, vpnBin) + QLatin1Char('\n');
    text += toolLine(QStringLiteral("manager tool"), ctx.paths.managerToolFolder,
                     QString::fromStdString(platform::imageName("RORuzadiz"))) +
            QLatin1Char('\n');
    text += toolLine(QStringLiteral("VNC viewer"), ctx.paths.vncViewerFolder,
                     QString::fromStdString(platform::imageName("vncviewer"))) +
            QLatin1Char('\n');

    text += section(QStringLiteral("network interfaces and routes"));
    text += interfacesAndRoutes().join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += section(QStringLiteral("proxy"));
    text += proxyLines(ctx.session, ctx.deployment).join(QLatin1Char('\n')) + QLatin1Char('\n');

    text += section(QStringLiteral("last diagnoses"));
    text += ctx.tunnel.recentDiagnoses.isEmpty()
                ? QStringLiteral("none\n")
                : ctx.tunnel.recentDiagnoses.join(QLatin1Char('\n')) + QLatin1Char('\n');

    text += section(QStringLiteral("served profile (client.ovpn), directives"));
    // An unset folder is ruled out first, since an empty path would lead to "config/client.ovpn"
    // under the working directory.
    const QString profile =
        ctx.paths.openVpnFolder.isEmpty()
            ? QString()
            : readText(QDir(ctx.paths.openVpnFolder).filePath(QStringLiteral("config/client.ovpn")));
    text += profile.isEmpty()
                ? QStringLiteral("not there\n")
                : profileDirectivesForSupport(profile).join(QLatin1Char('\n')) + QLatin1Char('\n');

    text += section(QStringLiteral("PLR.log, last lines"));
    text += tail(readText(ctx.log.filePath()), kLogTailLines).join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += section(QStringLiteral("openvpn.log, last lines"));
    text += openVpnLog.join(QLatin1Char('\n')) + QLatin1Char('\n');

    // The key files and saved accounts are read at this point, and their values are looked for in
    // every section alike, because a log line or a diagnosis can repeat one of them.
    return withoutSecrets(text, sessionSecrets(ctx.session, ctx.installRoot)).toUtf8();
}

bool saveSupportReport(AppContext& ctx, const SupportReportExtras& extras, const QString& path,
                       QString* error) {
    // QSaveFile writes to a temporary file and puts it in place at `commit`, so a failure before
    // that leaves an earlier report at `path` as it was. The report is built only once the file
    // could be opened.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(buildSupportReport(ctx, extras)) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tunnel
