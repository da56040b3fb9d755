/*
 * Small answers about paths and errors from POSIX calls, where an empty string or false stands for
 * failure.
 */
#include "linux_files.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_backend {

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
    // stat follows links; folders are excluded because their execute bit only means they may be
    // entered.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// "/usr/bin" gives "/usr", "/etc" gives "/", and "/" gives itself, so a walk upwards must stop
// there.
std::string parentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace platform::linux_backend
