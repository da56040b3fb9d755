/*
 * Replaces a file in one step with content that only the permitted accounts can read, in a Windows
 * and a POSIX version chosen at compile time. Both create a restricted temporary file beside the
 * target, write and flush it, close it, and only then rename it over the target. When a step after
 * the creation fails, the temporary file is deleted, and the error code is saved before cleanup
 * calls can overwrite it.
 */
#include "private_file.h"

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

#include <sddl.h>
#else
#include "posix_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32
namespace {

std::string errorText(const std::string& step, DWORD code) {
    return std::string(step) + " failed with Windows error " + std::to_string(code);
}

} // namespace

Result<bool> writePrivateFile(const std::string& path, const std::string& content) {
    bool ok = false;
    const std::wstring target = toWide(path, &ok);
    if (!ok || target.empty())
        return Result<bool>::failure("not a file name: " + path);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrivateFileSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return Result<bool>::failure(errorText("building the access list", GetLastError()));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::wstring temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId());
    // CREATE_NEW fails if the name exists, so a leftover from an earlier process with the same id
    // has to go first.
    DeleteFileW(temporary.c_str());
    // The access list is the file's from its creation on: there is no moment in which the folder's
    // inherited permissions would let another user open it.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD createError = GetLastError();
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE)
        return Result<bool>::failure(errorText("creating " + path, createError));
    DWORD written = 0;
    // Empty content skips WriteFile but is still flushed. A short write counts as a failure even
    // when the call itself reports success.
    const bool complete =
        (content.empty() ||
         (WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
          written == content.size())) &&
        FlushFileBuffers(file);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!complete) {
        DeleteFileW(temporary.c_str());
        return Result<bool>::failure(errorText("writing " + path, writeError));
    }
    // A rename keeps the file's own access list; it does not take the folder's.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD moveError = GetLastError();
        DeleteFileW(temporary.c_str());
        return Result<bool>::failure(errorText("replacing " + path, moveError));
    }
    return Result<bool>::success(true);
}
#else
namespace {

std::string errorText(const std::string& step, int code) {
    return step + ": " + std::strerror(code);
}

} // namespace

Result<bool> writePrivateFile(const std::string& path, const std::string& content) {
    if (path.empty())
        return Result<bool>::failure("not a file name");
    // mkostemp puts the real name in place of the X's in this same string, which the later rename
    // and unlink rely on. Staying in the target's folder keeps the rename within one file system.
    std::string temporary = path + ".new-XXXXXX";
    // mkstemp creates the file 0600, whatever the umask.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Result<bool>::failure(errorText("creating " + path, errno));
    // The chain stops at the first failure, so errno belongs to that step. The fsync has to
    // precede the rename, or a crash could leave the final name on data that never reached the
    // disk.
    const bool complete = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                          posix::writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!complete) {
        ::unlink(temporary.c_str());
        return Result<bool>::failure(errorText("writing " + path, writeError));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return Result<bool>::failure(errorText("replacing " + path, renameError));
    }
    return Result<bool>::success(true);
}
#endif

} // namespace platform
