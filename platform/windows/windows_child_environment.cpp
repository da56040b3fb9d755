/*
 * Builds environment blocks for child processes in a map that ignores the case of names, then
 * flattens the map into one string. The system block holds just the fixed values made from the
 * Windows and system folders. The user block starts from what CreateEnvironmentBlock gives for the
 * token, drops the names isUntrustedEnvironmentName matches, and has the fixed values written over
 * it last.
 */
#include "windows_child_environment.h"

#include "untrusted_environment.h"
#include "wide_text.h"

#include <userenv.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

namespace platform::windows_backend {
namespace {

// Names compared as Windows compares them: without regard to letter case.
struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towupper(x) < std::towupper(y);
        });
    }
};
using Variables = std::map<std::wstring, std::wstring, NoCase>;

// The query returns the length without the terminator when the text fits, else the size needed
// including it, hence the second call. "C:\Windows" gives 10, so the MAX_PATH buffer is cut to 10
// characters; a failed query gives 0 and so an empty text.
std::wstring folderFrom(UINT(WINAPI* query)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

void putSystemValues(Variables& variables) {
    const std::wstring windows = systemWindowsDirectory();
    const std::wstring system = systemDirectory();
    variables[L"SystemRoot"] = windows;
    variables[L"windir"] = windows;
    variables[L"SystemDrive"] = windows.substr(0, 2);
    variables[L"ComSpec"] = system + L"\\cmd.exe";
    variables[L"PATH"] =
        system + L";" + windows + L";" + system + L"\\Wbem;" + system + L"\\WindowsPowerShell\\v1.0\\";
    variables[L"TEMP"] = windows + L"\\Temp";
    variables[L"TMP"] = windows + L"\\Temp";
}

// "NAME=value\0...\0\0", sorted by name as the system expects a block to be.
std::wstring blockOf(const Variables& variables) {
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

} // namespace

std::wstring systemWindowsDirectory() {
    return folderFrom(GetSystemWindowsDirectoryW);
}

std::wstring systemDirectory() {
    return folderFrom(GetSystemDirectoryW);
}

std::wstring systemEnvironmentBlock() {
    Variables variables;
    putSystemValues(variables);
    return blockOf(variables);
}

std::wstring userEnvironmentBlock(HANDLE userToken) {
    Variables variables;
    void* block = nullptr;
    // FALSE keeps this process's own variables out of the block.
    if (userToken != nullptr && CreateEnvironmentBlock(&block, userToken, FALSE) && block != nullptr) {
        for (const wchar_t* entry = static_cast<const wchar_t*>(block); *entry != L'\0';
             entry += std::wcslen(entry) + 1) {
            // "=C:=C:\\folder" entries hold a drive's current folder; their name starts with '='.
            const wchar_t* equals = std::wcschr(entry + 1, L'=');
            if (equals == nullptr)
                continue;
            const std::wstring name(entry, static_cast<size_t>(equals - entry));
            if (!isUntrustedEnvironmentName(toUtf8(name)))
                variables[name] = equals + 1;
        }
        DestroyEnvironmentBlock(block);
    }
    // Must follow the copy so that these values win: a user's "Path" is the same key as "PATH"
    // here, so its value is replaced and no second entry appears, though the spelling "Path"
    // stays.
    putSystemValues(variables);
    return blockOf(variables);
}

} // namespace platform::windows_backend
