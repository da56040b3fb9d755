#include "diagnosis_report.h"

#include "app_context.h"
#include "local_networks.h"
#include "openvpn.h"
#include "openvpn_log.h"

namespace tunnel {

void rememberDiagnosisLine(TunnelState& tunnel, const QString& line) {
    tunnel.recentDiagnoses.append(line);
    while (tunnel.recentDiagnoses.size() > kRecentDiagnoses)
        tunnel.recentDiagnoses.removeFirst();
}

void reportTunnelDiagnosis(AppContext& ctx, const TunnelDiagnosis& diagnosis) {
    // The same failure seen twice in one start (at OpenVPN's end, then at the check that gives up)
    // is told once.
    if (diagnosis.isEmpty() || (diagnosis.english == ctx.tunnel.diagnosisEnglish &&
                                diagnosis.evidence == ctx.tunnel.diagnosisEvidence))
        return;
    const QString line = diagnosisLogLine(diagnosis);
    ctx.log.warning(line);
    rememberDiagnosisLine(ctx.tunnel, line);
    ctx.tunnel.diagnosisChinese = diagnosis.chinese;
    ctx.tunnel.diagnosisEnglish = diagnosis.english;
    ctx.tunnel.diagnosisEvidence = diagnosis.evidence;
    if (ctx.tunnel.diagnosisChanged)
        ctx.tunnel.diagnosisChanged();
}

void clearTunnelDiagnosis(AppContext& ctx) {
    if (ctx.tunnel.diagnosisEnglish.isEmpty())
        return;
    ctx.tunnel.diagnosisChinese.clear();
    ctx.tunnel.diagnosisEnglish.clear();
    ctx.tunnel.diagnosisEvidence.clear();
    if (ctx.tunnel.diagnosisChanged)
        ctx.tunnel.diagnosisChanged();
}

QStringList openVpnLinesOfThisStart(AppContext& ctx) {
    return readLogLines(ctx.platform, ctx.tunnel.logPath, ctx.tunnel.logSizeAtStart).lines;
}

TunnelDiagnosis diagnoseFailedStart(AppContext& ctx) {
    const QStringList lines = openVpnLinesOfThisStart(ctx);
    const bool ended = !openVpnRunning(ctx.tunnel);
    const TunnelDiagnosis diagnosis = diagnoseOpenVpnLines(lines, ended);
    return diagnosis.isEmpty() ? unknownTunnelFailure(lines, ended) : diagnosis;
}

void checkNetworkOverlap(AppContext& ctx) {
    QStringList devices;
    for (const QStringList& record : ctx.devices.records) {
        if (record.size() > 1)
            devices.append(record.at(1));
    }
    reportTunnelDiagnosis(
        ctx, diagnoseNetworkOverlap(localNetworks(), ctx.deployment.tunnelServerAddress, devices));
}

} // namespace tunnel
