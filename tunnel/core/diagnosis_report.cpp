/*
 * Works out why the tunnel fails and keeps the current diagnosis in TunnelState.
 * diagnoseFailedStart only returns its finding, while checkNetworkOverlap hands its own to
 * reportTunnelDiagnosis, which logs it, stores it and calls diagnosisChanged.
 */
#include "diagnosis_report.h"

#include "app_context.h"
#include "local_networks.h"
#include "openvpn.h"
#include "openvpn_log.h"

namespace tunnel {

void rememberDiagnosisLine(TunnelState& tunnel, const QString& line) {
    tunnel.recentDiagnoses.append(line);
    // Trims from the front, so the oldest goes: with ten kept, an eleventh line pushes out the
    // first.
    while (tunnel.recentDiagnoses.size() > kRecentDiagnoses)
        tunnel.recentDiagnoses.removeFirst();
}

void reportTunnelDiagnosis(TunnelState& tunnel, AppLog& log, const TunnelDiagnosis& diagnosis) {
    // The same failure seen twice in one start (at OpenVPN's end, then at the check that gives up)
    // is told once.
    if (diagnosis.isEmpty() ||
        (diagnosis.english == tunnel.diagnosisEnglish && diagnosis.evidence == tunnel.diagnosisEvidence))
        return;
    const QString line = diagnosisLogLine(diagnosis);
    log.warning(line);
    rememberDiagnosisLine(tunnel, line);
    tunnel.diagnosisChinese = diagnosis.chinese;
    tunnel.diagnosisEnglish = diagnosis.english;
    tunnel.diagnosisEvidence = diagnosis.evidence;
    // Called after all three fields are set, so that a listener reading them gets one whole
    // diagnosis.
    if (tunnel.diagnosisChanged)
        tunnel.diagnosisChanged();
}

void clearTunnelDiagnosis(TunnelState& tunnel) {
    // With nothing to clear, diagnosisChanged is not called; recentDiagnoses keeps its lines
    // either way.
    if (tunnel.diagnosisEnglish.isEmpty())
        return;
    tunnel.diagnosisChinese.clear();
    tunnel.diagnosisEnglish.clear();
    tunnel.diagnosisEvidence.clear();
    if (tunnel.diagnosisChanged)
        tunnel.diagnosisChanged();
}

QStringList openVpnLinesOfThisStart(platform::Platform& platform, const TunnelState& tunnel) {
    // A log now shorter than logSizeAtStart is read from its beginning.
    return readLogLines(platform, tunnel.logPath, tunnel.logSizeAtStart).lines;
}

TunnelDiagnosis diagnoseFailedStart(platform::Platform& platform, const TunnelState& tunnel) {
    const QStringList lines = openVpnLinesOfThisStart(platform, tunnel);
    const bool ended = !openVpnRunning(tunnel);
    const TunnelDiagnosis diagnosis = diagnoseOpenVpnLines(lines, ended);
    return diagnosis.isEmpty() ? unknownTunnelFailure(lines, ended) : diagnosis;
}

void checkNetworkOverlap(AppContext& ctx) {
    QStringList devices;
    for (const QStringList& record : ctx.devices.records) {
        if (record.size() > 1)
            devices.append(record.at(1));
    }
    // An empty result changes nothing here: an earlier diagnosis stays current.
    reportTunnelDiagnosis(
        ctx.tunnel, ctx.log,
        diagnoseNetworkOverlap(localNetworks(), ctx.deployment.tunnelServerAddress, devices));
}

} // namespace tunnel
