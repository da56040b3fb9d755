/*
 * Turns a Win32 error code into UTF-8 text without a line end, fit to stand inside a longer
 * message.
 */
#include "windows_system.h"

#include "wide_text.h"

namespace platform::windows_backend {

std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // No arguments are passed, so placeholders such as %1 must stay unexpanded.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr)
        text = toUtf8(buffer, length);
    if (buffer != nullptr)
        LocalFree(buffer);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // Also reached when Windows has no text for the code.
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

} // namespace platform::windows_backend
