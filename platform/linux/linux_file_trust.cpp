#include "linux_file_trust.h"

#include "linux_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

Result<bool> onlyAdministratorsMayChange(const std::string& path) {
    // The real path: a link, or a folder above, could otherwise lead somewhere the check never looks.
    char resolved[PATH_MAX];
    if (path.empty() || ::realpath(path.c_str(), resolved) == nullptr)
        return Result<bool>::failure("cannot tell who may change " + path + ": " +
                                     errnoText(path.empty() ? ENOENT : errno));
    std::string current = resolved;
    bool itself = true;
    for (;;) {
        struct stat status {};
        if (::stat(current.c_str(), &status) != 0)
            return Result<bool>::failure("cannot tell who may change " + current + ": " + errnoText(errno));
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return Result<bool>::failure(current + " belongs to user " + std::to_string(status.st_uid));
        const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A folder above with the sticky bit (/tmp) lets others add entries, not replace ours.
        if (othersWrite && (itself || (status.st_mode & S_ISVTX) == 0))
            return Result<bool>::failure(current + " may be written by others (mode " +
                                         modeText(status.st_mode) + ")");
        if (current == "/")
            return Result<bool>::success(true);
        current = parentFolder(current);
        itself = false;
    }
}

} // namespace platform::linux_backend
