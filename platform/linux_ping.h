#pragma once

// The system's ping (iputils), run one at a time and ended on request from another thread.

#include "platform.h"

#include <mutex>
#include <string>

#include <sys/types.h>

namespace platform::linux_backend {

// Platform::runPing and cancelPing.
class PingRunner final {
public:
    Result<std::string> run(const std::string& address);
    void cancel();

private:
    std::mutex m_pingMutex;
    pid_t m_pingPid = 0; // the ping run waits for; 0 when none
};

} // namespace platform::linux_backend
