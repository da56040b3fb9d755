/*
 * Converts in two steps, from the ANSI code page to UTF-16 and from there to UTF-8 with toUtf8,
 * and reports bytes the code page cannot decode as a failure.
 */
#include "windows_charsets.h"

#include "wide_text.h"
#include "windows_system.h"

#include <windows.h>

namespace platform::windows_backend {

Result<std::string> decodeLegacyCodePage(const std::string& bytes) {
    // MultiByteToWideChar treats a length of zero as an error, so empty input has to succeed
    // before the call.
    if (bytes.empty())
        return Result<std::string>::success({});
    const UINT codePage = GetACP();
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0)
        return Result<std::string>::failure("not valid text in code page " + std::to_string(codePage) + ": " +
                                            systemMessage(GetLastError()));
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        wide.data(), size);
    return Result<std::string>::success(toUtf8(wide));
}

} // namespace platform::windows_backend
