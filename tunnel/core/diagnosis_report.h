#pragma once

// Where a diagnosis goes: its line into PLR.log, its texts and evidence into the tunnel state (for
// the connection panel and the diagnostics file), and the window told. No widgets.

#include "tunnel_diagnosis.h"

#include <QStringList>

struct AppContext;
class AppLog;
namespace platform {
class Platform;
}
struct TunnelState;

namespace tunnel {

// How many diagnoses the diagnostics file gets.
inline constexpr int kRecentDiagnoses = 10;

// Keeps a diagnosis's PLR.log line among the recent ones, for the diagnostics file.
void rememberDiagnosisLine(TunnelState& tunnel, const QString& line);

// Logs a diagnosis and keeps it as the current one, unless it is the current one already.
void reportTunnelDiagnosis(TunnelState& tunnel, AppLog& log, const TunnelDiagnosis& diagnosis);
void clearTunnelDiagnosis(TunnelState& tunnel);

// The lines OpenVPN wrote since the last start (empty when the log cannot be read).
QStringList openVpnLinesOfThisStart(platform::Platform& platform, const TunnelState& tunnel);

// From OpenVPN's lines of this start: what failed, or, when nothing recognisable did, an unknown
// failure with the last lines it saw.
TunnelDiagnosis diagnoseFailedStart(platform::Platform& platform, const TunnelState& tunnel);

// Before a start goes on: a local network that overlaps the tunnel's server or a device is reported.
void checkNetworkOverlap(AppContext& ctx);

} // namespace tunnel
