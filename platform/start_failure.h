#pragma once

// Why the last program start on the calling thread failed, in the system's own words: the errno of a
// failed spawn on Linux, GetLastError and its FormatMessage text on Windows. Kept per thread, as
// errno and GetLastError are, so that the heartbeat's ping and the GUI thread's starts never read
// each other's reason; the start functions of the Platform interface keep their simple results.

#include <string>

namespace platform {

struct StartFailure {
    long code = 0; // errno on Linux, a Win32 error code on Windows; 0 when the system gave none
    std::string
        systemText; // the system's own text for `code`, or what went wrong before the system was asked

    // "error 2: No such file or directory"; just the text when there is no code.
    std::string describe() const;
};

// The reason the last failed start on this thread gave; empty (code 0, no text) after a start that
// succeeded.
StartFailure lastStartFailure();

// Each backend's start functions set it: a failure when they return no program, a cleared one when
// they return a started program.
void setLastStartFailure(StartFailure failure);
void clearLastStartFailure();

} // namespace platform
