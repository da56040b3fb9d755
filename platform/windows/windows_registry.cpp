#include "windows_registry.h"

#include "wide_text.h"
#include "windows_system.h"

#include <windows.h>

namespace platform::windows_backend {

Result<std::string> machineClassesDefaultValue(const std::string& subKey) {
    bool ok = false;
    // The machine's own classes only: HKEY_CLASSES_ROOT lays the user's HKCU\Software\Classes over
    // them, which the user's unelevated programs can write, and the folder found here is started from.
    const std::wstring key = L"SOFTWARE\\Classes\\" + toWide(subKey, &ok);
    if (!ok)
        return Result<std::string>::failure(systemMessage(ERROR_INVALID_PARAMETER));
    // RRF_RT_REG_SZ alone: a REG_EXPAND_SZ value then comes back expanded. Adding
    // RRF_RT_REG_EXPAND_SZ without RRF_NOEXPAND is refused with ERROR_INVALID_PARAMETER.
    DWORD size = 0;
    LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    std::wstring value;
    for (int attempt = 0; attempt < 4 && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA); ++attempt) {
        value.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(),
                              &size);
        if (status == ERROR_SUCCESS)
            break;
    }
    if (status != ERROR_SUCCESS)
        return Result<std::string>::failure(systemMessage(static_cast<DWORD>(status)));
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return Result<std::string>::success(toUtf8(value));
}

} // namespace platform::windows_backend
