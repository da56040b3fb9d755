#pragma once

// The line PLR.log gets beside a failed program start: which program, and the system's own reason
// for it (its error code and text), so that a start that failed on a user's machine is explained.

#include <QString>

namespace platform {
struct StartFailure;
}

inline constexpr const char* kStartFailedLogLine = "Cannot start %1: %2";

// "Cannot start C:/vpn/bin/openvpn.exe: error 740: The requested operation requires elevation".
QString startFailureLogLine(const QString& program, const platform::StartFailure& failure);
