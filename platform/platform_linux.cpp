// The Linux backend: root or pkexec for elevation, process groups for the programs we start and end, an
// abstract socket for the one copy per session, no registry, AES-256-GCM with a per-user key file for
// secrets, iputils ping, iconv.

#include "platform_linux.h"

#include "platform_util.h"
#include "posix_io.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

std::string errnoText(int error) {
    return std::system_category().message(error);
}

std::string currentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name is looked up in PATH; a relative path is made absolute against the working folder, so
// that it still names the same file for a helper that changes folder before running it.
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

// posix_spawn attributes and file actions, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        m_ok = ::posix_spawnattr_init(&m_attr) == 0;
        m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0 && m_ok;
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&m_attr);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child starts with default signal handling and nothing blocked, whatever the calling thread
    // had set up; `newSession` also detaches it from our session and terminal.
    bool prepare(bool newSession) {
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

    bool redirect(int fd, const char* path, int mode) {
        return ::posix_spawn_file_actions_addopen(&m_actions, fd, path, mode, 0) == 0;
    }
    bool duplicate(int from, int to) { return ::posix_spawn_file_actions_adddup2(&m_actions, from, to) == 0; }
    // The child starts in `folder` rather than in ours.
    bool changeFolder(const std::string& folder) {
        return ::posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str()) == 0;
    }
    // Nothing of ours beyond the three standard streams reaches the child (descriptors opened
    // without close-on-exec by other code, such as a socket or a pipe, would otherwise leak into it
    // and, for a pipe, keep its reader waiting for the end).
    bool closeTheRest() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        return ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
#else
        return true;
#endif
    }

    // Starts argv[0] (an absolute path) with our environment, or with `environment` when given; the
    // exec error when it could not be run.
    int spawn(const std::vector<std::string>& argv, pid_t* pid,
              const std::vector<std::string>* environment = nullptr) {
        std::vector<char*> args = pointersTo(argv);
        if (environment == nullptr)
            return ::posix_spawn(pid, args[0], &m_actions, &m_attr, args.data(), environ);
        std::vector<char*> env = pointersTo(*environment);
        return ::posix_spawn(pid, args[0], &m_actions, &m_attr, args.data(), env.data());
    }

private:
    static std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        pointers.reserve(texts.size() + 1);
        for (const std::string& text : texts)
            pointers.push_back(const_cast<char*>(text.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }

    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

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
pid_t spawnInOwnSession(const std::vector<std::string>& argv, const std::string& folder) {
    if (argv.empty() || argv.front().empty() || folder.empty())
        return 0;
    SpawnSetup setup;
    if (!setup.prepare(true) || !setup.redirect(0, "/dev/null", O_RDONLY) ||
        !setup.redirect(1, "/dev/null", O_WRONLY) || !setup.duplicate(1, 2) || !setup.closeTheRest() ||
        !setup.changeFolder(folder))
        return 0;
    pid_t pid = 0;
    return setup.spawn(argv, &pid) == 0 ? pid : 0;
}

// Starts a program detached in `folder`, not waited for. True once the program has been executed.
bool spawnDetached(const std::vector<std::string>& argv, const std::string& folder) {
    const pid_t pid = spawnInOwnSession(argv, folder);
    if (pid == 0)
        return false;
    reapWhenDone(pid);
    return true;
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
                std::lock_guard<std::mutex> lock(state->mutex);
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                state->reaped = true;
            }).detach();
        } catch (const std::system_error&) {
            // Without a thread the program is reaped when this process ends.
        }
    }
    ~LinuxOwnedProcess() override { end(); }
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

private:
    struct State {
        std::mutex mutex;
        bool reaped = false;
    };
    const pid_t m_pid;
    const std::shared_ptr<State> m_state;
};

// ---- /proc ----

bool readWholeFile(const std::string& path, std::string& out, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buffer[4096];
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

// Our login session (the kernel's audit session), as the system's text; empty when it cannot be
// read. Processes of one login share it whatever they do with process groups, terminals or setsid,
// as the processes of one Windows session share theirs.
std::string ownLoginSession() {
    std::string session;
    if (!readWholeFile("/proc/self/sessionid", session, 64))
        return {};
    return session;
}

// ---- secrets ----

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Holds key material and wipes it when done.
struct Key {
    unsigned char bytes[kKeySize]{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

std::string parentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates the folder and any missing parents, each readable by the owner only.
bool makeFolders(const std::string& folder, std::string& error) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = folder + " is not a folder";
        return false;
    }
    if (!makeFolders(parentFolder(folder), error))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + errnoText(errno);
        return false;
    }
    return true;
}

bool readKey(int fd, const std::string& path, Key& key, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeySize)) {
        error = "the key file " + path + " is damaged";
        return false;
    }
    size_t done = 0;
    while (done < kKeySize) {
        const ssize_t got = ::read(fd, key.bytes + done, kKeySize - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = "cannot read the key file " + path;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// Reads the key; with `create`, makes a new random one when there is none yet. The new key is
// written to a private temporary file and linked into place, so that two processes starting at
// once agree on one key and no reader ever sees a half-written file.
bool loadKey(const std::string& path, bool create, Key& key, std::string& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            const bool ok = readKey(fd, path, key, error);
            ::close(fd);
            return ok;
        }
        if (errno != ENOENT || !create) {
            error = "cannot open the key file " + path + ": " + errnoText(errno);
            return false;
        }
        if (!makeFolders(parentFolder(path), error))
            return false;
        Key fresh;
        if (RAND_bytes(fresh.bytes, static_cast<int>(kKeySize)) != 1) {
            error = "no random numbers for a new key";
            return false;
        }
        const std::string temporary = path + ".new-" + std::to_string(::getpid());
        ::unlink(temporary.c_str());
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            error = "cannot create the key file " + path + ": " + errnoText(errno);
            return false;
        }
        const bool written = posix::writeAll(out, fresh.bytes, kKeySize) && ::fsync(out) == 0;
        ::close(out);
        const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
        const int linkError = errno;
        ::unlink(temporary.c_str());
        if (!written) {
            error = "cannot write the key file " + path;
            return false;
        }
        if (!linked && linkError != EEXIST) {
            error = "cannot create the key file " + path + ": " + errnoText(linkError);
            return false;
        }
        // Linked, or another process was first: read whichever key is now in place.
    }
    error = "cannot create the key file " + path;
    return false;
}

// Binds the ciphertext to its format, so that a blob of another format or version never decrypts.
const std::string kAssociatedData = "PellucorViewer secret v1";

// ---- charsets ----

std::string localeCharset() {
    // A locale object of our own reads the environment's choice whether or not the program called
    // setlocale, and nl_langinfo_l on it is safe on any thread (the heartbeat decodes on its own).
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return "ANSI_X3.4-1968";
    std::string charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return charset;
}

std::string normalisedCharset(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == ' ')
            continue;
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return out;
}

std::string latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

Result<std::string> iconvToUtf8(const std::string& bytes, const std::string& charset) {
    const iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Result<std::string>::failure("unknown charset " + charset);
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, ::iconv_close);
    std::string input = bytes;
    char* in = input.data();
    size_t inLeft = input.size();
    std::string out(bytes.size() * 4 + 16, '\0');
    size_t produced = 0;
    // One pass over the input, then one call without input that ends any shift state.
    bool flushing = false;
    while (true) {
        char* outPtr = out.data() + produced;
        size_t outLeft = out.size() - produced;
        const size_t rc = flushing ? ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        produced = static_cast<size_t>(outPtr - out.data());
        if (rc == static_cast<size_t>(-1)) {
            if (error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            const size_t offset = input.size() - inLeft;
            if (error == EILSEQ)
                return Result<std::string>::failure("byte sequence not defined in " + charset +
                                                    " at offset " + std::to_string(offset));
            if (error == EINVAL)
                return Result<std::string>::failure("incomplete " + charset + " sequence at the end");
            return Result<std::string>::failure("cannot decode " + charset + ": " + errnoText(error));
        }
        if (flushing)
            break;
        if (inLeft == 0)
            flushing = true;
    }
    out.resize(produced);
    return Result<std::string>::success(std::move(out));
}

// ---- one copy per session ----

// A name in the abstract socket namespace, which belongs to the network namespace: one per login
// session there, as Windows' Local\ names are one per session.
std::string instanceSocketName() {
    std::string session = ownLoginSession();
    while (!session.empty() && (session.back() == '\n' || session.back() == ' '))
        session.pop_back();
    return "PellucorViewer.instance." + (session.empty() ? std::string("none") : session);
}

sockaddr_un abstractAddress(const std::string& name, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), size); // sun_path[0] == '\0': abstract
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

// Holds the listening socket; each connection is another copy that gave way.
class LinuxInstanceClaim final : public InstanceClaim {
public:
    explicit LinuxInstanceClaim(int listener) : m_listener(listener) {}
    ~LinuxInstanceClaim() override {
        if (m_listener < 0)
            return;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accept below
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    LinuxInstanceClaim(const LinuxInstanceClaim&) = delete;
    LinuxInstanceClaim& operator=(const LinuxInstanceClaim&) = delete;

    void onAnotherStart(std::function<void()> raise) override {
        if (m_listener < 0 || m_thread.joinable())
            return;
        m_thread = std::thread([this, raise = std::move(raise)] {
            for (;;) {
                const int other = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (other < 0) {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    return;
                }
                ::close(other);
                raise();
            }
        });
    }

private:
    const int m_listener;
    std::thread m_thread;
};

std::unique_ptr<InstanceClaim> claimInstanceSocket(const std::string& name) {
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(name, &length);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return std::make_unique<LinuxInstanceClaim>(-1);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        if (::listen(listener, 4) == 0)
            return std::make_unique<LinuxInstanceClaim>(listener);
        ::close(listener);
        return std::make_unique<LinuxInstanceClaim>(-1);
    }
    const int bindError = errno;
    ::close(listener);
    if (bindError != EADDRINUSE)
        return std::make_unique<LinuxInstanceClaim>(-1);
    // Another copy holds the name: tell it to come to the front.
    const int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock >= 0) {
        ::connect(knock, reinterpret_cast<const sockaddr*>(&address), length);
        ::close(knock);
    }
    return nullptr;
}

} // namespace

LinuxPlatform::LinuxPlatform() = default;
LinuxPlatform::LinuxPlatform(Options options) : m_options(std::move(options)) {}

bool LinuxPlatform::isAdmin() {
    return ::geteuid() == 0;
}

std::vector<std::string> LinuxPlatform::elevatedCommand(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::string& workingFolder,
                                                        bool runningAsRoot) {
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

std::string LinuxPlatform::executablePath() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string{};
}

// pkexec is not waited for (it becomes the program), so a declined request shows only in that the
// elevated copy never comes up.
Result<bool> LinuxPlatform::relaunchElevated(const std::string& argument) {
    const std::string self = executablePath();
    if (self.empty())
        return Result<bool>::failure("cannot tell this program's own path");
    const std::string folder = parentFolder(self);
    if (!spawnDetached(elevatedCommand(self, {argument}, folder, isAdmin()), folder))
        return Result<bool>::failure("cannot start pkexec");
    return Result<bool>::success(true);
}

// The window mode has no meaning here: no console window is made for the program either way.
std::unique_ptr<OwnedProcess> LinuxPlatform::startOwned(const std::string& program,
                                                        const std::string& parameters,
                                                        const std::string& workingFolder, WindowMode) {
    std::vector<std::string> argv = util::splitCommandLine(parameters);
    argv.insert(argv.begin(), resolveProgram(program));
    const pid_t pid = spawnInOwnSession(argv, workingFolder);
    if (pid == 0)
        return nullptr;
    return std::make_unique<LinuxOwnedProcess>(pid);
}

bool LinuxPlatform::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingFolder) {
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), resolveProgram(program));
    return spawnDetached(argv, workingFolder);
}

std::unique_ptr<InstanceClaim> LinuxPlatform::claimSingleInstance() {
    return claimInstanceSocket(instanceSocketName());
}

Result<std::string> LinuxPlatform::classesRootDefaultValue(const std::string&) {
    return Result<std::string>::failure("no registry on this system");
}

std::string LinuxPlatform::defaultKeyFilePath() {
    std::string dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') { // relative values are to be ignored
        dataHome = xdg;
    } else {
        std::string home;
        const char* env = std::getenv("HOME");
        if (env != nullptr && env[0] == '/') {
            home = env;
        } else {
            struct passwd entry {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr)
                home = found->pw_dir;
        }
        dataHome = home + "/.local/share";
    }
    return dataHome + "/PellucorViewer/secret.key";
}

Result<std::string> LinuxPlatform::protectSecret(const std::string& plain) {
    if (plain.size() > INT_MAX / 2)
        return Result<std::string>::failure("secret too long");
    const std::string path = m_options.keyFilePath.empty() ? defaultKeyFilePath() : m_options.keyFilePath;
    Key key;
    std::string error;
    if (!loadKey(path, true, key, error))
        return Result<std::string>::failure(error);

    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1)
        return Result<std::string>::failure("no random numbers for a nonce");
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::string blob(kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    std::memcpy(out, nonce, kNonceSize);
    int length = 0;
    int finalLength = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + length, &finalLength) == 1 &&
        static_cast<size_t>(length + finalLength) == plain.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out + kNonceSize + plain.size()) == 1;
    if (!ok)
        return Result<std::string>::failure("encryption failed");
    return Result<std::string>::success(kLinuxProtectedMarker + util::base64Encode(blob));
}

Result<std::string> LinuxPlatform::unprotectSecret(const std::string& protectedText) {
    const std::string marker = kLinuxProtectedMarker;
    if (protectedText.compare(0, marker.size(), marker) != 0)
        return Result<std::string>::failure("not a protected value of this system");
    const std::optional<std::string> blob = util::base64Decode(protectedText.substr(marker.size()));
    if (!blob || blob->size() < kNonceSize + kTagSize)
        return Result<std::string>::failure("damaged protected value");
    const std::string path = m_options.keyFilePath.empty() ? defaultKeyFilePath() : m_options.keyFilePath;
    Key key;
    std::string error;
    if (!loadKey(path, false, key, error))
        return Result<std::string>::failure(error);

    const auto* in = reinterpret_cast<const unsigned char*>(blob->data());
    const size_t cipherSize = blob->size() - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    std::memcpy(tag, in + kNonceSize + cipherSize, kTagSize);
    std::string plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, in) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, in + kNonceSize, static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) == 1 &&
        static_cast<size_t>(length + finalLength) == cipherSize;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return Result<std::string>::failure(
            "the protected value does not belong to this user or was altered");
    }
    return Result<std::string>::success(std::move(plain));
}

Result<std::string> LinuxPlatform::runPing(const std::string& address) {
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
        return Result<std::string>::failure("cannot start " + ping + ": " + errnoText(spawnError));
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

void LinuxPlatform::cancelPing() {
    std::lock_guard<std::mutex> lock(m_pingMutex);
    if (m_pingPid != 0)
        ::kill(m_pingPid, SIGKILL);
}

// On Windows this reads text in the ANSI code page, an 8-bit charset. Here the counterpart is the
// locale's charset when that is an 8-bit (or legacy multi-byte) one. A UTF-8 or plain ASCII locale
// has no legacy charset: callers that expect UTF-8 try it before calling this, so what reaches us
// is not valid UTF-8, and Latin-1, which defines every byte, turns it into readable text instead of
// an error, as code page 1252 does on an English Windows.
Result<std::string> LinuxPlatform::decodeLegacyCodePage(const std::string& bytes) {
    const std::string charset = m_options.legacyCharset.empty() ? localeCharset() : m_options.legacyCharset;
    const std::string normalised = normalisedCharset(charset);
    if (normalised == "UTF8" || normalised == "ANSIX341968" || normalised == "ASCII" ||
        normalised == "USASCII" || normalised == "ISO88591" || normalised == "LATIN1")
        return Result<std::string>::success(latin1ToUtf8(bytes));
    if (bytes.empty())
        return Result<std::string>::success({});
    return iconvToUtf8(bytes, charset);
}

bool LinuxPlatform::openUrl(const std::string& url) {
    if (!util::isWebUrl(url))
        return false;
    const std::string opener = resolveProgram("xdg-open");
    if (opener.empty())
        return false;
    const std::string folder = currentDirectory();
    return spawnDetached({opener, url}, folder.empty() ? std::string("/") : folder);
}

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<LinuxPlatform>();
}

} // namespace platform
