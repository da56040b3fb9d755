#pragma once

// The system's ping, run one at a time and ended on request from another thread: what
// Platform::runPing and cancelPing do. Each backend defines it (linux_ping.cpp, windows_ping.cpp).

#include "platform.h"

#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

namespace platform {

class PingRunner final {
public:
    Result<std::string> run(const std::string& address);
    void cancel();

private:
    std::mutex m_pingMutex;
#ifdef _WIN32
    HANDLE m_ping = nullptr; // the ping run waits for, owned by run
#else
    pid_t m_pingPid = 0; // the ping run waits for; 0 when none
#endif
};

} // namespace platform
