// Windows' UTF-16 text and the UTF-8 the rest of the program speaks. Header-only, so that the small
// Windows test programs, which link nothing of the program, convert as the platform layer does.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <string>

namespace platform {

// Invalid UTF-8 gives an empty text, with *ok false where the caller asks.
inline std::wstring toWide(const std::string& utf8, bool* ok = nullptr) {
    if (ok != nullptr)
        *ok = true;
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) {
        if (ok != nullptr)
            *ok = false;
        return {};
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
    return wide;
}

inline std::string toUtf8(const wchar_t* text, size_t length) {
    if (length == 0)
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

inline std::string toUtf8(const std::wstring& text) {
    return toUtf8(text.data(), text.size());
}

inline std::string toUtf8(const wchar_t* text) {
    return toUtf8(text, std::wcslen(text));
}

} // namespace platform
#endif
