#pragma once

// File-descriptor helpers shared by the POSIX parts of the platform layer.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace platform::posix {

// Writes all `size` bytes, going on after a write that a signal interrupted; false on any other
// failure.
inline bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

} // namespace platform::posix
