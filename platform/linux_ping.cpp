#include "ping_runner.h"

#include "linux_files.h"
#include "linux_spawn_setup.h"
#include "platform_util.h"
#include "start_failure.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

using linux_backend::errnoText;
using linux_backend::isExecutableFile;
using linux_backend::SpawnSetup;

Result<std::string> PingRunner::run(const std::string& address) {
    if (!util::isPlainHostAddress(address))
        return Result<std::string>::failure("not a host address: " + address);
    std::string ping;
    for (const char* candidate : {"/usr/bin/ping", "/bin/ping"}) {
        if (isExecutableFile(candidate)) {
            ping = candidate;
            break;
        }
    }
    if (ping.empty())
        return Result<std::string>::failure("ping not found in /usr/bin or /bin");

    // Its report in the one language the heartbeat's reading does not depend on.
    std::vector<std::string> environment = {"LC_ALL=C"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LC_", 0) != 0 && variable.rfind("LANG=", 0) != 0 &&
            variable.rfind("LANGUAGE=", 0) != 0)
            environment.push_back(variable);
    }

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return Result<std::string>::failure("cannot make a pipe: " + errnoText(errno));
    SpawnSetup setup;
    pid_t pid = 0;
    int spawnError = EINVAL;
    if (setup.prepare(false) && setup.redirect(0, "/dev/null", O_RDONLY) && setup.duplicate(pipeFds[1], 1) &&
        setup.duplicate(pipeFds[1], 2) && setup.closeTheRest())
        spawnError = setup.spawn({ping, "-c", "4", address}, &pid, &environment);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return Result<std::string>::failure("cannot start " + ping + ": " +
                                            StartFailure{spawnError, errnoText(spawnError)}.describe());
    }
    {
        std::lock_guard<std::mutex> lock(m_pingMutex);
        m_pingPid = pid;
    }
    std::string output;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    {
        // Forgotten before it is reaped: once reaped, its pid may name another process.
        std::lock_guard<std::mutex> lock(m_pingMutex);
        m_pingPid = 0;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Its exit code is not a verdict: ping ends with 1 when no answer came, and the output says so.
    return Result<std::string>::success(std::move(output));
}

void PingRunner::cancel() {
    std::lock_guard<std::mutex> lock(m_pingMutex);
    // kill with pid 0 would signal our own process group. Holding the lock keeps run from reaping
    // the child in between.
    if (m_pingPid != 0)
        ::kill(m_pingPid, SIGKILL);
}

} // namespace platform
