#pragma once

// Judging the output of the system ping against the tunnel's server. No widgets, no processes.

#include "platform.h"

#include <QString>

#include <string>

// Windows' ping.exe prints its loss figure in parentheses, "(25% loss)"; Linux's `ping -c 4` prints
// "25% packet loss", and no figure at all when no route leads to the address (only "connect: Network
// is unreachable" on its error output).
enum class PingFormat { Windows, Linux };

inline constexpr PingFormat kSystemPingFormat =
    platform::kSystem == platform::System::Windows ? PingFormat::Windows : PingFormat::Linux;

struct PingVerdict {
    bool alive = false;
    QString error; // set when the output carries no loss figure; such an output counts as down
};

// Alive when the far end answered at least one echo request:
// - Windows: the first "(N%" figure is not "(100%", and a reply line carries "TTL=" (Windows counts
//   "Destination host unreachable" from a router as received, so the figure alone would show a
//   dead tunnel as up; every echo reply, in every language, carries "TTL=").
// - Linux: the first "N%" figure (the packet loss of the summary) is below 100. "Network is
//   unreachable" without a figure is a down result like a loss of 100%, not an error: it is what a
//   machine without the tunnel's route says at every ping.
PingVerdict judgePingOutput(const QString& output, PingFormat format);

// Ping's raw output as text: UTF-8 when it is valid UTF-8, otherwise the system's legacy code page
// (the console's ANSI code page on Windows). False with `error` set when neither decodes it.
bool decodePingOutput(platform::Platform& platform, const std::string& bytes, QString* text, QString* error);
