// The Linux backend: root or pkexec for elevation, /proc for the process list, kill(2) for ending
// processes, no registry, AES-256-GCM with a per-user key file for secrets, iputils ping, iconv.

#include "platform_linux.h"

#include "platform_util.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// The kernel keeps at most this many characters of a process name (TASK_COMM_LEN - 1).
constexpr size_t kCommLength = 15;
// The kernel's per-process flag of a process that has begun to end (PF_EXITING).
constexpr unsigned long kProcessExiting = 0x4;

std::string errnoText(int error) {
    return std::system_category().message(error);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

    // Starts argv[0] (an absolute path); the exec error when it could not be run.
    int spawn(const std::vector<std::string>& argv, pid_t* pid) {
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        return ::posix_spawn(pid, args[0], &m_actions, &m_attr, args.data(), environ);
    }

private:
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

// Starts a program detached: its own session, standard streams on /dev/null, not waited for.
// True once the program has been executed.
bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty())
        return false;
    SpawnSetup setup;
    if (!setup.prepare(true) || !setup.redirect(0, "/dev/null", O_RDONLY) ||
        !setup.redirect(1, "/dev/null", O_WRONLY) || !setup.duplicate(1, 2) || !setup.closeTheRest())
        return false;
    pid_t pid = 0;
    if (setup.spawn(argv, &pid) != 0)
        return false;
    reapWhenDone(pid);
    return true;
}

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

// The image name of a process: the base name of the executable it runs, or empty when the process
// has gone, is a zombie (it no longer runs) or cannot be read.
std::string imageNameOf(const std::string& pid) {
    std::string stat;
    if (!readWholeFile("/proc/" + pid + "/stat", stat, 4096))
        return {};
    // "pid (comm) state ...": the name may itself hold blanks and parentheses.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size())
        return {};
    // After the name: state, parent, group, session, terminal, terminal group, flags.
    char state = 0;
    unsigned long flags = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
        return {};
    // A process that has ended or is ending no longer runs; while it ends, its command line and
    // executable are already gone, so its name could not be told anyway.
    if (state == 'Z' || state == 'X' || state == 'x' || (flags & kProcessExiting) != 0)
        return {};
    const std::string comm = stat.substr(open + 1, close - open - 1);
    if (comm.size() < kCommLength)
        return comm;

    // The kernel cut the name; find the full one among the names the process was started under: the
    // program path (argv[0]), the executable, and the script an interpreter runs (argv[1]).
    std::vector<std::string> candidates;
    std::string cmdline;
    if (readWholeFile("/proc/" + pid + "/cmdline", cmdline, 65536)) {
        const size_t first = cmdline.find('\0');
        candidates.push_back(baseName(cmdline.substr(0, first)));
        if (first != std::string::npos && first + 1 < cmdline.size())
            candidates.push_back(
                baseName(cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1)));
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
        std::string exe(target, static_cast<size_t>(length));
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() &&
            exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        candidates.insert(candidates.begin() + (candidates.empty() ? 0 : 1), baseName(exe));
    }
    for (const std::string& candidate : candidates) {
        if (candidate.size() >= comm.size() && candidate.compare(0, comm.size(), comm) == 0)
            return candidate;
    }
    return comm;
}

// Calls `visit(pid, imageName)` for every running process until it returns false.
Result<bool> forEachProcess(const std::function<bool(pid_t, const std::string&)>& visit) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return Result<bool>::failure("cannot read /proc: " + errnoText(errno));
    std::unique_ptr<DIR, int (*)(DIR*)> closer(proc, ::closedir);
    while (const dirent* entry = ::readdir(proc)) {
        const char* name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string image = imageNameOf(name);
        if (image.empty())
            continue;
        if (!visit(static_cast<pid_t>(pid), image))
            break;
    }
    return Result<bool>::success(true);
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

bool writeAll(int fd, const unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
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
        const bool written = writeAll(out, fresh.bytes, kKeySize) && ::fsync(out) == 0;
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

} // namespace

LinuxPlatform::LinuxPlatform() = default;
LinuxPlatform::LinuxPlatform(Options options) : m_options(std::move(options)) {}

bool LinuxPlatform::isAdmin() {
    return ::geteuid() == 0;
}

std::vector<std::string> LinuxPlatform::elevatedCommand(const std::string& program,
                                                        const std::string& parameters, bool runningAsRoot) {
    const std::string resolved = resolveProgram(program);
    if (resolved.empty())
        return {};
    std::vector<std::string> command;
    if (!runningAsRoot) {
        const std::string pkexec = resolveProgram("pkexec");
        const std::string cwd = currentDirectory();
        if (pkexec.empty() || cwd.empty())
            return {};
        // pkexec runs its program in root's home folder; env puts it back into ours, without a shell.
        command = {pkexec, "/usr/bin/env", "--chdir=" + cwd};
    }
    command.push_back(resolved);
    for (std::string& arg : util::splitCommandLine(parameters))
        command.push_back(std::move(arg));
    return command;
}

// The window mode has no meaning here: no console window is made for the program either way.
bool LinuxPlatform::startElevated(const std::string& program, const std::string& parameters, WindowMode) {
    return spawnDetached(elevatedCommand(program, parameters, isAdmin()));
}

Result<std::vector<std::string>> LinuxPlatform::processImageNames() {
    std::vector<std::string> names;
    const Result<bool> walked = forEachProcess([&names](pid_t, const std::string& image) {
        names.push_back(image);
        return true;
    });
    if (!walked.ok)
        return Result<std::vector<std::string>>::failure(walked.error);
    return Result<std::vector<std::string>>::success(std::move(names));
}

Result<bool> LinuxPlatform::isProcessRunning(const std::string& imageName) {
    bool found = false;
    const Result<bool> walked = forEachProcess([&](pid_t, const std::string& image) {
        found = image == imageName;
        return !found;
    });
    if (!walked.ok)
        return walked;
    return Result<bool>::success(found);
}

bool LinuxPlatform::endProcessesByImageName(const std::string& imageName) {
    if (imageName.empty())
        return false;
    const pid_t self = ::getpid();
    bool allEnded = true;
    const Result<bool> walked = forEachProcess([&](pid_t pid, const std::string& image) {
        if (pid != self && image == imageName && ::kill(pid, SIGKILL) != 0 && errno != ESRCH)
            allEnded = false;
        return true;
    });
    return walked.ok && allEnded;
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

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return Result<std::string>::failure("cannot make a pipe: " + errnoText(errno));
    SpawnSetup setup;
    pid_t pid = 0;
    int spawnError = EINVAL;
    if (setup.prepare(false) && setup.redirect(0, "/dev/null", O_RDONLY) && setup.duplicate(pipeFds[1], 1) &&
        setup.duplicate(pipeFds[1], 2) && setup.closeTheRest())
        spawnError = setup.spawn({ping, "-c", "4", address}, &pid);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return Result<std::string>::failure("cannot start " + ping + ": " + errnoText(spawnError));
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
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Its exit code is not a verdict: ping ends with 1 when no answer came, and the output says so.
    return Result<std::string>::success(std::move(output));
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
    return spawnDetached({opener, url});
}

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<LinuxPlatform>();
}

} // namespace platform
