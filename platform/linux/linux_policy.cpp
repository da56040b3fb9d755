/*
 * Loads machine-wide settings from a JSON file, but only once it is established that root alone
 * could have written it. The file is opened first and examined through its descriptor, then its
 * folders are checked up to the root, and only then are its bytes read and parsed. A refusal or
 * failure becomes a sentence in the result's list of problems.
 */
#include "linux_policy.h"

#include "linux_files.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

// A policy file larger than this is no policy file.
constexpr off_t kLargestPolicy = 64 * 1024;

// Root's file with mode 0644 passes; with 0664 it does not, since the group's write bit 0020 is
// set.
bool onlyRootMayWrite(const struct stat& st) {
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Every folder from `folder` up to the root may be changed by root alone; in a sticky folder
// others may add entries but not replace root's.
bool onlyRootMayChange(const std::string& folder, std::string& problem) {
    char resolved[PATH_MAX];
    // Symbolic links are resolved first, so that the climb by parent passes through the folders
    // that really hold the file: /etc/pellucor-viewer, then /etc, then /.
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        problem = "the policy file's folder " + folder + " cannot be resolved: " + errnoText(errno);
        return false;
    }
    std::string current = resolved;
    while (true) {
        struct stat st {};
        if (::stat(current.c_str(), &st) != 0) {
            problem = "the folder " + current + " cannot be examined: " + errnoText(errno);
            return false;
        }
        const bool sticky = (st.st_mode & S_ISVTX) != 0;
        if (st.st_uid != 0 || (!sticky && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
            problem =
                "the policy file is refused: its folder " + current + " may be changed by others than root";
            return false;
        }
        if (current == "/")
            return true;
        current = parentFolder(current);
        if (current.empty())
            return true;
    }
}

void readMembers(const nlohmann::json& document, MachinePolicyRead& read) {
    // A bad member costs only itself: it is reported and skipped while the others are kept.
    // 4294967295 is taken; 4294967296, -1, 1.5 and true are not.
    for (auto it = document.begin(); it != document.end(); ++it) {
        PolicyValue value;
        if (it->is_string()) {
            value.kind = PolicyValue::Kind::Text;
            value.text = it->get<std::string>();
        } else if (it->is_number_unsigned() &&
                   it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
            value.kind = PolicyValue::Kind::Number;
            value.number = static_cast<std::uint32_t>(it->get<std::uint64_t>());
        } else {
            read.problems.push_back("policy value " + it.key() +
                                    " is neither a text nor a whole number from 0 to 4294967295");
            continue;
        }
        read.values[it.key()] = value;
    }
}

} // namespace

MachinePolicyRead readMachinePolicy(const std::string& path) {
    MachinePolicyRead read;
    // O_NONBLOCK: a FIFO put in the file's place must not hold the start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A missing file means no policy and is no problem. A symbolic link in its place fails to open
    // because of O_NOFOLLOW, and that is reported.
    if (fd < 0) {
        if (errno != ENOENT)
            read.problems.push_back("the policy file " + path + " cannot be opened: " + errnoText(errno));
        return read;
    }
    std::string text;
    std::string problem;
    struct stat st {};
    // fstat judges the file that is already open, so replacing the path later cannot change which
    // file is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "the policy file " + path + " is not a regular file";
    } else if (!onlyRootMayWrite(st)) {
        problem = "the policy file " + path + " is refused: others than root may write it";
    } else if (st.st_size > kLargestPolicy) {
        problem = "the policy file " + path + " is too large";
    } else if (onlyRootMayChange(parentFolder(path).empty() ? std::string(".") : parentFolder(path),
                                 problem)) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // read may return less than asked, hence the loop; an early end of file leaves `done`
        // short of the size, and the text is refused.
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        if (done != text.size())
            problem = "the policy file " + path + " cannot be read";
    }
    ::close(fd);
    if (!problem.empty()) {
        read.problems.push_back(problem);
        return read;
    }
    // With exceptions off, broken JSON comes back as a discarded value, which is not an object, so
    // it is refused just like an array or an empty file.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        read.problems.push_back("the policy file " + path + " is not a JSON object");
        return read;
    }
    readMembers(document, read);
    return read;
}

} // namespace platform::linux_backend
