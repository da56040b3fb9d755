#include "linux_processes.h"

#include "linux_files.h"
#include "linux_spawn_setup.h"
#include "start_failure.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace platform::linux_backend {
namespace {

// Reaps one child when it ends, so that a program we start and forget never lingers as a zombie.
// A thread per child rather than a SIGCHLD handler: waiting for one given pid cannot take the exit
// status of a child that belongs to someone else (QProcess reaps its own children), and it does not
// rely on the system's init reaping orphans, as a double fork would.
void reapWhenDone(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is left to be reaped when this process ends.
    }
}

// Starts a program in `folder`: its own session (and so its own process group, whose id is its
// pid), standard streams on /dev/null, nothing else of ours. Its pid, or 0 when it could not be run.
// A failure leaves the system's reason in lastStartFailure.
pid_t spawnInOwnSession(const std::vector<std::string>& argv, const std::string& folder) {
    const auto fail = [](int error) {
        setLastStartFailure({error, errnoText(error)});
        return pid_t{0};
    };
    // An empty program is one that the look-up did not find.
    if (argv.empty() || argv.front().empty())
        return fail(ENOENT);
    if (folder.empty())
        return fail(EINVAL);
    SpawnSetup setup;
    if (!setup.prepare(true) || !setup.redirect(0, "/dev/null", O_RDONLY) ||
        !setup.redirect(1, "/dev/null", O_WRONLY) || !setup.duplicate(1, 2) || !setup.closeTheRest() ||
        !setup.changeFolder(folder)) {
        // The spawn attributes fail only for want of memory, and report no errno.
        setLastStartFailure({0, "the start could not be prepared"});
        return 0;
    }
    pid_t pid = 0;
    const int error = setup.spawn(argv, &pid);
    if (error != 0)
        return fail(error);
    clearLastStartFailure();
    return pid;
}

// A started program and its process group. A thread of its own reaps the program as soon as it has
// ended; it first waits without reaping and then reaps under the lock that `end` signals under, so
// the pid (also the group's id) is never signalled once another process could have been given it.
class LinuxOwnedProcess final : public OwnedProcess {
public:
    explicit LinuxOwnedProcess(pid_t pid) : m_pid(pid), m_state(std::make_shared<State>()) {
        try {
            std::thread([pid, state = m_state] {
                siginfo_t info{};
                while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
                       errno == EINTR) {
                }
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    int status = 0;
                    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    state->reaped = true;
                }
                std::lock_guard<std::mutex> lock(state->endedMutex);
                state->exited = true;
                if (state->ended)
                    state->ended();
            }).detach();
        } catch (const std::system_error&) {
            // Without a thread the program is reaped when this process ends.
        }
    }
    ~LinuxOwnedProcess() override {
        {
            std::lock_guard<std::mutex> lock(m_state->endedMutex);
            m_state->ended = nullptr;
        }
        end();
    }
    LinuxOwnedProcess(const LinuxOwnedProcess&) = delete;
    LinuxOwnedProcess& operator=(const LinuxOwnedProcess&) = delete;

    bool running() override {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->reaped)
            return false;
        siginfo_t info{};
        // WNOWAIT: look without reaping, which is the thread's to do.
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return false;
        return info.si_pid == 0;
    }

    bool end() override {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->reaped || ::kill(-m_pid, SIGKILL) == 0 || errno == ESRCH;
    }

    void onEnded(std::function<void()> ended) override {
        std::lock_guard<std::mutex> lock(m_state->endedMutex);
        if (m_state->exited)
            ended();
        else
            m_state->ended = std::move(ended);
    }

private:
    struct State {
        std::mutex mutex;
        bool reaped = false;
        // Taken while `ended` runs, so that the destructor, which forgets it, waits for a call under way.
        std::mutex endedMutex;
        bool exited = false;
        std::function<void()> ended;
    };
    const pid_t m_pid;
    const std::shared_ptr<State> m_state;
};

} // namespace

std::string resolveProgram(const std::string& program) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos) {
        if (program.front() == '/')
            return program;
        const std::string cwd = currentDirectory();
        return cwd.empty() ? std::string{} : cwd + '/' + program;
    }
    const char* path = std::getenv("PATH");
    const std::string search = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string::npos)
            end = search.size();
        const std::string dir = search.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + '/' + program;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::unique_ptr<OwnedProcess> startOwnedProcess(const std::vector<std::string>& argv,
                                                const std::string& folder) {
    const pid_t pid = spawnInOwnSession(argv, folder);
    if (pid == 0)
        return nullptr;
    return std::make_unique<LinuxOwnedProcess>(pid);
}

bool spawnDetached(const std::vector<std::string>& argv, const std::string& folder) {
    const pid_t pid = spawnInOwnSession(argv, folder);
    if (pid == 0)
        return false;
    reapWhenDone(pid);
    return true;
}

std::vector<std::string> elevatedCommand(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::string& workingFolder, bool runningAsRoot) {
    const std::string resolved = resolveProgram(program);
    if (resolved.empty() || workingFolder.empty())
        return {};
    std::vector<std::string> command;
    if (!runningAsRoot) {
        const std::string pkexec = resolveProgram("pkexec");
        if (pkexec.empty())
            return {};
        // pkexec runs its program in root's home folder; env puts it into ours, without a shell.
        command = {pkexec, "/usr/bin/env", "--chdir=" + workingFolder};
    }
    command.push_back(resolved);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace platform::linux_backend
