#pragma once

// How the backend starts every program: posix_spawn, with the child's signals, standard streams,
// folder and inherited descriptors set up before it runs.

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace platform::linux_backend {

// posix_spawn attributes and file actions, released on every path.
class SpawnSetup {
public:
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child starts with default signal handling and nothing blocked, whatever the calling thread
    // had set up; `newSession` also detaches it from our session and terminal.
    bool prepare(bool newSession);

    bool redirect(int fd, const char* path, int mode);
    bool duplicate(int from, int to);
    // The child starts in `folder` rather than in ours.
    bool changeFolder(const std::string& folder);
    // Nothing of ours beyond the three standard streams reaches the child (descriptors opened
    // without close-on-exec by other code, such as a socket or a pipe, would otherwise leak into it
    // and, for a pipe, keep its reader waiting for the end).
    bool closeTheRest();

    // Starts argv[0] (an absolute path) with our environment, or with `environment` when given; the
    // exec error when it could not be run.
    int spawn(const std::vector<std::string>& argv, pid_t* pid,
              const std::vector<std::string>* environment = nullptr);

private:
    static std::vector<char*> pointersTo(const std::vector<std::string>& texts);

    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

} // namespace platform::linux_backend
