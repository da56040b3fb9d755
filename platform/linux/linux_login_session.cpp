/*
 * Reads the kernel's session id from /proc as unparsed text.
 */
#include "linux_login_session.h"

#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

bool readWholeFile(const std::string& path, std::string& out, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buffer[4096];
    // The limit stops further reads but does not cut the text: with 64, one read may still bring
    // 4096 bytes.
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end here, and what was read so far counts as success.
        if (got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

} // namespace

std::string ownLoginSession() {
    std::string session;
    if (!readWholeFile("/proc/self/sessionid", session, 64))
        return {};
    return session;
}

} // namespace platform::linux_backend
