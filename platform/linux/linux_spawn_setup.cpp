#include "linux_spawn_setup.h"

#include <signal.h>

extern char** environ;

namespace platform::linux_backend {

SpawnSetup::SpawnSetup() {
    m_ok = ::posix_spawnattr_init(&m_attr) == 0;
    m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0 && m_ok;
}

SpawnSetup::~SpawnSetup() {
    ::posix_spawnattr_destroy(&m_attr);
    ::posix_spawn_file_actions_destroy(&m_actions);
}

bool SpawnSetup::prepare(bool newSession) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    return m_ok && ::posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
           ::posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
           ::posix_spawnattr_setflags(&m_attr, flags) == 0;
}

bool SpawnSetup::redirect(int fd, const char* path, int mode) {
    return ::posix_spawn_file_actions_addopen(&m_actions, fd, path, mode, 0) == 0;
}

bool SpawnSetup::duplicate(int from, int to) {
    return ::posix_spawn_file_actions_adddup2(&m_actions, from, to) == 0;
}

bool SpawnSetup::changeFolder(const std::string& folder) {
    return ::posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str()) == 0;
}

bool SpawnSetup::closeTheRest() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
#else
    return true;
#endif
}

int SpawnSetup::spawn(const std::vector<std::string>& argv, pid_t* pid,
                      const std::vector<std::string>* environment) {
    std::vector<char*> args = pointersTo(argv);
    if (environment == nullptr)
        return ::posix_spawn(pid, args[0], &m_actions, &m_attr, args.data(), environ);
    std::vector<char*> env = pointersTo(*environment);
    return ::posix_spawn(pid, args[0], &m_actions, &m_attr, args.data(), env.data());
}

std::vector<char*> SpawnSetup::pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace platform::linux_backend
