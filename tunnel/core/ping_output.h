#pragma once

// Judging the output of the system ping against the tunnel's server. No widgets, no processes.

#include "platform.h"

#include <QString>

#include <string>

namespace tunnel {

// Windows' ping.exe speaks the system's language: "(25% loss)", "(perte 25%)", "(%25 kayıp)",
// "(25% Verlust)" on a line of its own. Linux's `ping -c 4`, run in the C locale, prints "25% packet
// loss", and no figure at all when no route leads to the address (only "connect: Network is
// unreachable" on its error output).
enum class PingFormat { Windows, Linux };

inline constexpr PingFormat kSystemPingFormat =
    platform::kSystem == platform::System::Windows ? PingFormat::Windows : PingFormat::Linux;

struct PingVerdict {
    bool alive = false;
    QString error; // set when the output is no ping report at all; such an output counts as down
};

// Alive when at least one line is an echo reply: every echo reply carries its "TTL=" (Linux "ttl=")
// in every language, and nothing else does ("Destination host unreachable" from a router, which
// Windows counts as received, carries none; nor does "TTL expired in transit"). No word and no loss
// figure decides. An output with neither a reply nor a loss figure (in either order, "25%" or "%25")
// is no report: an error. Linux's "Network is unreachable" without a figure is a down result like a
// loss of 100%, not an error: it is what a machine without the tunnel's route says at every ping.
PingVerdict judgePingOutput(const QString& output, PingFormat format);

// Ping's raw output as text: UTF-8 when it is valid UTF-8, otherwise the system's legacy code page
// (the console's ANSI code page on Windows). False with `error` set when neither decodes it.
bool decodePingOutput(platform::Platform& platform, const std::string& bytes, QString* text, QString* error);

} // namespace tunnel
