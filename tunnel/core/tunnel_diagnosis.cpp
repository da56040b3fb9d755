/*
 * Turns what is known about a failed or failing tunnel into a fault kind, a Chinese and an English
 * text, and evidence. Log lines are tested against an ordered rule table, where a server
 * certificate accepted without a session outranks the last rule. When nothing fits, a silent
 * server counts while OpenVPN runs, and its last error once it has ended. An ended OpenVPN always
 * gets a diagnosis; a running one may get an empty one. Start failures, a lost heartbeat and
 * overlapping networks are judged without the log.
 */
#include "tunnel_diagnosis.h"

#include "start_failure.h"
#include "tunnel_log_lines.h"

#include <algorithm>

namespace tunnel {

namespace {

// How many of OpenVPN's last lines an unknown failure shows.
constexpr int kLinesShown = 5;

// Shared by the check for a missing program and by a start that the system answers with "not
// found", so that both read the same to the user.
const DiagnosisTexts kOpenVpnMissing{
    "找不到 OpenVPN 程序。请在连接面板中检查 OpenVPN 的路径，或重新安装 OpenVPN。",
    "The OpenVPN program was not found. Check OpenVPN's folder in the connection "
    "panel, or reinstall OpenVPN."};

QString trimmedLine(const QString& line) {
    return line.trimmed();
}

// OpenVPN's words for each failure, looked for in this order: the first kind any line shows wins,
// so that a refused configuration is not reported as the handshake that never began.
struct LineRule {
    TunnelFault fault;
    QStringList fragments; // any of them, letter case ignored
    DiagnosisTexts texts;
};

// Causes stand ahead of their consequences: a run with "VERIFY ERROR" and "TLS handshake failed"
// is reported as an untrusted server certificate, because the handshake rule comes last. "VERIFY
// X509NAME ERROR" has its own entry since it does not contain "VERIFY ERROR". The list is built on
// the first call and then stays, so references into it remain valid.
const QList<LineRule>& lineRules() {
    static const QList<LineRule> rules = {
        {TunnelFault::ConfigurationRefused,
         {QStringLiteral("Options error")},
         {"OpenVPN 拒绝了配置文件（Options "
          "error）。请退出登录后重新登录以获取新的配置；如仍失败，请将诊断文件发给技术支持。",
          "OpenVPN refused its configuration (Options error). Sign out and log in again to get a fresh "
          "configuration; if it fails again, send the diagnostics file to support."}},
        {TunnelFault::NoAdapter,
         {QStringLiteral("There are no TAP-Windows"), QStringLiteral("All TAP-Windows adapters"),
          QStringLiteral("All wintun adapters"), QStringLiteral("Cannot open TUN/TAP dev"),
          QStringLiteral("No TAP-Windows adapter"), QStringLiteral("tap-windows6"),
          QStringLiteral("Cannot load wintun")},
         {"没有可用的 TAP/Wintun 虚拟网卡（不存在或已全部被占用）。请关闭其他 VPN 程序，或重新安装 OpenVPN "
          "及其 TAP/Wintun 驱动。",
          "No TAP/Wintun network adapter is free (none is installed, or all are in use). Close other VPN "
          "programs, or reinstall OpenVPN with its TAP/Wintun driver."}},
        {TunnelFault::ClientCertificateExpired,
         {QStringLiteral("alert certificate expired"), QStringLiteral("Your certificate has expired"),
          QStringLiteral("Your certificate is not yet valid")},
         {"本机的客户端证书已过期或尚未生效（也可能是电脑的日期和时间不对）。请检查日期和时间，然后退出登录并"
          "重新登录以获取新证书。",
          "This computer's client certificate has expired or is not yet valid (or the computer's date and "
          "time are wrong). Check the date and time, then sign out and log in again to get a new "
          "certificate."}},
        {TunnelFault::ClientCertificateRefused,
         {QStringLiteral("alert bad certificate"), QStringLiteral("alert unknown ca"),
          QStringLiteral("alert certificate unknown"), QStringLiteral("alert certificate revoked"),
          QStringLiteral("alert unsupported certificate"), QStringLiteral("AUTH_FAILED")},
         {"隧道服务器拒绝了本机的客户端证书。请退出登录并重新登录以获取新证书；如仍失败，请联系技术支持确认账"
          "号状态。",
          "The tunnel server refused this computer's client certificate. Sign out and log in again to get "
          "a new certificate; if it keeps failing, ask support whether the account is enabled."}},
        {TunnelFault::ServerCertificateUntrusted,
         {QStringLiteral("VERIFY ERROR"), QStringLiteral("certificate verify failed"),
          QStringLiteral("VERIFY X509NAME ERROR"), QStringLiteral("VERIFY KU ERROR"),
          QStringLiteral("VERIFY EKU ERROR")},
         {"隧道服务器的证书不受信任（不是由本账号获得的证书颁发机构签发的）。网络可能转接了连接，或证书文件已"
          "过时：请退出登录并重新登录；如仍失败，请联系技术支持。",
          "The tunnel server's certificate is not trusted (it is not signed by the authority this account "
          "received). The network may be redirecting the connection, or the account's files are outdated: "
          "sign out and log in again; if it persists, contact support."}},
        {TunnelFault::ServerNameUnresolved,
         {QStringLiteral("Cannot resolve host address"), QStringLiteral("RESOLVE: Cannot resolve")},
         {"无法解析隧道服务器的名称。请检查本机的网络和 DNS 设置。",
          "The tunnel server's name could not be resolved. Check this computer's network and DNS settings."}},
        {TunnelFault::ServerNotAnswering,
         {QStringLiteral("TLS key negotiation failed to occur"), QStringLiteral("TLS handshake failed"),
          QStringLiteral("ECONNREFUSED")},
         {"隧道服务器没有应答（TLS 握手未完成）。当前网络可能屏蔽了 "
          "UDP：请换一个网络，或请网络管理员放行到隧道服务器的 UDP 流量。",
          "The tunnel server does not answer (the TLS handshake did not complete). This network may block "
          "UDP: try another network, or ask the network administrator to allow UDP to the tunnel server."}},
    };
    return rules;
}

// `fault` must have a rule in the table, since the end of the list cannot be dereferenced. The
// callers here ask for ClientCertificateRefused and ServerNotAnswering, so those two rules have to
// stay.
const LineRule& ruleFor(TunnelFault fault) {
    const QList<LineRule>& rules = lineRules();
    return *std::find_if(rules.begin(), rules.end(),
                         [fault](const LineRule& rule) { return rule.fault == fault; });
}

// The server answered and OpenVPN accepted its certificate, but no session followed: under TLS 1.3
// a server that refuses the client's certificate says so in an alert OpenVPN does not log, and the
// client waits until its handshake window closes. The line of the accepted certificate, or nothing
// when a session came up after it or the server's certificate was never checked.
QString serverAcceptedThenSilent(const QStringList& lines) {
    // The order of the lines decides: a session clears the certificate line before it, and a later
    // certificate line counts anew, so verify, session, verify returns the second verify line.
    // Depth 0 is the server's own certificate; the lines for its authorities have a higher depth
    // and are not looked at.
    QString verified;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("VERIFY OK: depth=0")))
            verified = trimmedLine(line);
        else if (line.contains(QStringLiteral("Peer Connection Initiated")))
            verified.clear();
    }
    return verified;
}

TunnelDiagnosis clientCertificateRefusedSilently(const QString& verifiedLine) {
    return makeDiagnosis(TunnelFault::ClientCertificateRefused,
                         ruleFor(TunnelFault::ClientCertificateRefused).texts,
                         {verifiedLine, QStringLiteral("no session followed the server's certificate")});
}

// OpenVPN's last words before it gives up; the line before them says why.
bool isFatalExit(const QString& line) {
    return line.contains(QStringLiteral("Exiting due to fatal error"));
}

// The lines that report an error, in OpenVPN's usual words ("ERROR:", "TLS Error:", OpenSSL's
// "error:"); not its notes that merely mention a failure, nor a signal's "tls-error" reason.
bool isErrorLine(const QString& line) {
    return line.contains(QStringLiteral("ERROR")) || line.contains(QStringLiteral("Error:")) ||
           line.contains(QStringLiteral("error:")) || isFatalExit(line);
}

// The last lines OpenVPN wrote, or the fact that it wrote none.
QStringList lastLines(const QStringList& lines, int count) {
    QStringList shown;
    // With 8 lines and a count of 5 this starts at index 3. Blank lines among the five are left
    // out and not made up for by earlier ones, so fewer than `count` can be shown.
    for (int i = std::max(0, int(lines.size()) - count); i < lines.size(); ++i) {
        const QString line = trimmedLine(lines.at(i));
        if (!line.isEmpty())
            shown.append(line);
    }
    if (shown.isEmpty())
        shown.append(QStringLiteral("openvpn.log: no line since this start"));
    return shown;
}

// A dotted IPv4 address; false for anything else.
bool parseIpv4(const QString& text, quint32* address) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 10);
        // Base 10 and at most three digits: a part written 010 is ten, not octal, and 0010 is
        // refused. `address` is written only after all four parts have passed.
        if (!ok || byte > 255 || part.isEmpty() || part.size() > 3)
            return false;
        // The first part ends up in the highest byte: 10, 8, 0 and 1 give 0x0A080001. dotted()
        // takes the number apart in the same order.
        value = (value << 8) | byte;
    }
    *address = value;
    return true;
}

QString dotted(quint32 address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

bool inNetwork(quint32 address, const LocalNetwork& network) {
    // A prefix of 0 would make every address a match, and a negative one cannot be shifted by;
    // both count as no network.
    if (network.prefixLength <= 0 || network.prefixLength > 32)
        return false;
    // The shift leaves the host bits and the inversion turns them into the network mask: for /24,
    // 0x000000ff becomes 0xffffff00. A /32 gets its mask directly, because shifting a 32-bit value
    // by 32 is undefined.
    const quint32 mask = network.prefixLength == 32 ? 0xffffffffu : ~(0xffffffffu >> network.prefixLength);
    // Both sides are masked, so `network.address` may be the computer's own address in that
    // network and need not be the network's first.
    return (address & mask) == (network.address & mask);
}

} // namespace

TunnelDiagnosis diagnoseMissingOpenVpn(const QString& program) {
    return makeDiagnosis(TunnelFault::ExecutableMissing, kOpenVpnMissing,
                         {program + QStringLiteral(": no such file")});
}

// The codes of both systems are compared without asking which one is running, so a number added
// here has to be checked against its meaning on each. The system's own reason goes into the
// evidence in all three outcomes.
TunnelDiagnosis diagnoseStartFailure(const QString& program, const platform::StartFailure& failure) {
    const QString reason = QString::fromStdString(failure.describe());
    const QStringList evidence{program + QStringLiteral(": ") + reason};
    // ENOENT and ERROR_FILE_NOT_FOUND are both 2, ERROR_PATH_NOT_FOUND is 3.
    if (failure.code == 2 || failure.code == 3)
        return makeDiagnosis(TunnelFault::ExecutableMissing, kOpenVpnMissing, evidence);
    // EACCES, EPERM; ERROR_ACCESS_DENIED, ERROR_ELEVATION_REQUIRED, ERROR_CANCELLED (prompt declined).
    if (failure.code == 13 || failure.code == 1 || failure.code == 5 || failure.code == 740 ||
        failure.code == 1223)
        return makeDiagnosis(
            TunnelFault::StartRefused,
            {"系统拒绝启动 "
             "OpenVPN（管理员权限被拒绝或没有运行权限）。请以管理员身份运行本程序，并在提示时允许。",
             "The system refused to start OpenVPN (administrator rights declined, or no right to run "
             "it). Run this program as administrator and allow it when asked."},
            evidence);
    return makeDiagnosis(TunnelFault::StartFailed,
                         {"OpenVPN 无法启动。请将诊断文件发给技术支持。",
                          "OpenVPN could not be started. Send the diagnostics file to support."},
                         evidence);
}

// The lines have to be those of one start: a matching line counts wherever it stands, so an error
// from an earlier run would be reported again. `ended` matters only after the rules have found
// nothing.
TunnelDiagnosis diagnoseOpenVpnLines(const QStringList& linesOfThisStart, bool ended) {
    const QString acceptedThenSilent = serverAcceptedThenSilent(linesOfThisStart);
    // With the rules outside and the lines inside, an earlier rule wins even when its line comes
    // later in the log; within a rule the first matching line becomes the evidence. The
    // accepted-certificate case needs no handshake error in the log: reaching the
    // ServerNotAnswering rule is enough.
    for (const LineRule& rule : lineRules()) {
        // A handshake that failed after the server answered was not lost on the network.
        if (rule.fault == TunnelFault::ServerNotAnswering && !acceptedThenSilent.isEmpty())
            return clientCertificateRefusedSilently(acceptedThenSilent);
        for (const QString& line : linesOfThisStart) {
            for (const QString& fragment : rule.fragments) {
                if (line.contains(fragment, Qt::CaseInsensitive))
                    return makeDiagnosis(rule.fault, rule.texts, {trimmedLine(line)});
            }
        }
    }
    if (!acceptedThenSilent.isEmpty())
        return clientCertificateRefusedSilently(acceptedThenSilent);
    // Still trying, and not one packet came back from the server since OpenVPN sent its first.
    if (!ended) {
        QString link;
        bool answered = false;
        // The last "link remote:" line is kept as evidence, but one sign of a packet from the
        // server anywhere in the lines sets `answered` for good.
        for (const QString& line : linesOfThisStart) {
            if (line.contains(QStringLiteral("link remote:")))
                link = trimmedLine(line);
            answered = answered || line.contains(QStringLiteral("Initial packet from")) ||
                       line.contains(QStringLiteral("Peer Connection Initiated"));
        }
        // Without a link line there is no sign that OpenVPN has begun to send, so the silence says
        // nothing about the server.
        if (!link.isEmpty() && !answered)
            return makeDiagnosis(TunnelFault::ServerNotAnswering,
                                 ruleFor(TunnelFault::ServerNotAnswering).texts,
                                 {link, QStringLiteral("no packet from the server since")});
    }
    if (ended) {
        QString lastError;
        // Walks back from the newest line and stops at the first error. The closing "Exiting due
        // to fatal error" is passed over, as it names no cause: when it follows an "ERROR:" line,
        // that line is shown.
        for (int i = int(linesOfThisStart.size()) - 1; i >= 0 && lastError.isEmpty(); --i) {
            const QString line = trimmedLine(linesOfThisStart.at(i));
            if (isErrorLine(line) && !isFatalExit(line))
                lastError = line;
        }
        // The exit line itself serves only when no other error was written; it still tells a fatal
        // exit from an end without any error.
        if (lastError.isEmpty()) {
            for (const QString& line : linesOfThisStart) {
                if (isFatalExit(line))
                    lastError = trimmedLine(line);
            }
        }
        if (!lastError.isEmpty())
            return makeDiagnosis(
                TunnelFault::OpenVpnEnded,
                {"OpenVPN "
                 "已退出，它最后报告的错误见下方。请检查该错误；如无法解决，请将诊断文件发给技术支持。",
                 "OpenVPN has ended; its last error is below. Check it; if it cannot be solved, send "
                 "the diagnostics file to support."},
                {lastError});
        // Not even an exit line was found, so OpenVPN's last lines are shown as they are and the
        // caller still gets a text.
        return unknownTunnelFailure(linesOfThisStart, true);
    }
    // OpenVPN is still running and nothing was recognised: an empty diagnosis, not the unknown
    // fault, since the tunnel may yet come up.
    return {};
}

// `ended` picks only the wording; fault and evidence are the same either way. The evidence has at
// least one entry, as lastLines() supplies a note when there is nothing to show.
TunnelDiagnosis unknownTunnelFailure(const QStringList& linesOfThisStart, bool ended) {
    const DiagnosisTexts endedTexts{
        "OpenVPN 已退出，原因不明。它最后的记录见下方；请将诊断文件发给技术支持。",
        "OpenVPN has ended for a reason not known. Its last lines are below; send the "
        "diagnostics file to support."};
    const DiagnosisTexts runningTexts{
        "隧道没有建立，原因不明。OpenVPN 最后的记录见下方；请将诊断文件发给技术支持。",
        "The tunnel did not come up, for a reason not known. OpenVPN's last lines are "
        "below; send the diagnostics file to support."};
    return makeDiagnosis(TunnelFault::Unknown, ended ? endedTexts : runningTexts,
                         lastLines(linesOfThisStart, kLinesShown));
}

TunnelDiagnosis diagnoseHeartbeatLost(const QString& serverAddress) {
    return makeDiagnosis(
        TunnelFault::HeartbeatFailing,
        {"隧道已建立，但隧道服务器不再应答检测（ping）。网络可能已中断或屏蔽了隧道流量；请断开后重新连接。",
         "The tunnel is up, but the tunnel server no longer answers the heartbeat (ping). The network "
         "may have dropped or be blocking the tunnel's traffic; disconnect and connect again."},
        {QStringLiteral("no answer from %1").arg(serverAddress)});
}

// The networks are taken as given: the tunnel's own adapter in the list would count as a clash as
// soon as its network holds one of the addresses, so the caller has to leave it out. An empty
// diagnosis means no overlap.
TunnelDiagnosis diagnoseNetworkOverlap(const QList<LocalNetwork>& networks, const QString& serverAddress,
                                       const QStringList& deviceAddresses) {
    QStringList clashes;
    QStringList targets{serverAddress};
    targets.append(deviceAddresses);
    for (const LocalNetwork& network : networks) {
        for (const QString& target : targets) {
            quint32 address = 0;
            // Host names and IPv6 addresses are passed over, so a server given by name is not
            // compared.
            if (!parseIpv4(target, &address))
                continue;
            if (inNetwork(address, network)) {
                clashes.append(QStringLiteral("%1 %2/%3 holds %4")
                                   .arg(network.interfaceName, dotted(network.address))
                                   .arg(network.prefixLength)
                                   .arg(target));
                // One clash for each network is enough as evidence. The server stands first in
                // `targets`, so it is named ahead of any device in the same network.
                break;
            }
        }
    }
    if (clashes.isEmpty())
        return {};
    return makeDiagnosis(
        TunnelFault::NetworkOverlap,
        {"本机所在的网络与隧道的网络（或设备地址）重叠，发往隧道的数据会留在本地网络中。请更换本地网络的网段"
         "，或请管理员调整隧道网络。",
         "A network this computer is on overlaps the tunnel's network (or a device's address): traffic "
         "meant for the tunnel stays on the local network. Use a local network with other addresses, "
         "or ask the administrator to change the tunnel's network."},
        clashes);
}

} // namespace tunnel
