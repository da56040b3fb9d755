// What the installers' guard tells its caller: lines on standard output, which the NSIS installer
// shows in its details and the tests read.
#pragma once

#include "wide_text.h"

#include <cstdio>
#include <string>

inline void say(const std::wstring& line) {
    std::fputs((platform::toUtf8(line) + "\n").c_str(), stdout);
    std::fflush(stdout);
}
