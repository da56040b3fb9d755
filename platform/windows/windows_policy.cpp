/*
 * Reads the values directly under the machine policy key into a MachinePolicyRead, keeping texts
 * and numbers and describing what it could not use in its problems list. One call opens the key,
 * asks for the value count and the longest name and data, sizes two buffers from that, then
 * enumerates. A value that fails is reported and skipped, so the others still count. RegistryKey
 * closes the key on every return.
 */
#include "windows_policy.h"

#include "wide_text.h"
#include "windows_system.h"

#include <windows.h>

#include <vector>

namespace platform::windows_backend {
namespace {

// Owns one open key. Copying is deleted because two owners would close the same handle twice.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    // Overwrites the held handle without closing it, so pass it to an open call only while the
    // holder is still empty.
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

std::string typeName(DWORD type) {
    switch (type) {
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_QWORD:
        return "REG_QWORD";
    case REG_DWORD:
        // The caller accepts a REG_DWORD of four bytes before asking for a name, so only one of
        // another size gets here.
        return "REG_DWORD of a wrong size";
    default:
        return "type " + std::to_string(type);
    }
}

} // namespace

MachinePolicyRead readMachinePolicy() {
    MachinePolicyRead read;
    RegistryKey key;
    // KEY_WOW64_64KEY selects the 64-bit registry view, so a 32-bit build is not redirected to
    // WOW6432Node.
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(kWindowsPolicyKey).c_str(), 0,
                                   KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.out());
    if (status == ERROR_FILE_NOT_FOUND)
        return read; // no policy set
    if (status != ERROR_SUCCESS) {
        read.problems.push_back("the policy key cannot be opened: " +
                                systemMessage(static_cast<DWORD>(status)));
        return read;
    }
    DWORD valueCount = 0, longestName = 0, longestData = 0;
    status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                              &longestName, &longestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
        read.problems.push_back("the policy key cannot be read: " +
                                systemMessage(static_cast<DWORD>(status)));
        return read;
    }
    // The reported longest name leaves out the terminating null, which RegEnumValueW needs room
    // for: 11 characters take a buffer of 12.
    std::vector<wchar_t> name(longestName + 1);
    // Room for a text without its terminating null, and for the null added below.
    std::vector<BYTE> data(longestData + 2 * sizeof(wchar_t));
    for (DWORD index = 0; index < valueCount; ++index) {
        // Both sizes go in as capacity and come back as the length used, so they are set anew on
        // each pass; otherwise a short value would shrink the room for the next.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() - sizeof(wchar_t));
        DWORD type = REG_NONE;
        status =
            RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A value that grew since the sizes were queried ends here with ERROR_MORE_DATA.
        if (status != ERROR_SUCCESS) {
            read.problems.push_back("policy value " + std::to_string(index + 1) +
                                    " cannot be read: " + systemMessage(static_cast<DWORD>(status)));
            continue;
        }
        const std::string valueName = toUtf8(std::wstring(name.data(), nameLength));
        PolicyValue value;
        if (type == REG_SZ) {
            // Built by length, since registry text may lack its null. "ab" stored with one is 6
            // bytes: 3 characters, of which the loop drops the last.
            std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), dataSize / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            value.kind = PolicyValue::Kind::Text;
            value.text = toUtf8(text);
        } else if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
            DWORD number = 0;
            CopyMemory(&number, data.data(), sizeof number);
            value.kind = PolicyValue::Kind::Number;
            value.number = number;
        } else {
            // An expandable text would take its folders from the environment of whoever started
            // the program, which the elevated program does not trust.
            read.problems.push_back("policy value " + valueName + " is of " + typeName(type) +
                                    ", not REG_SZ or REG_DWORD");
            continue;
        }
        read.values[valueName] = value;
    }
    return read;
}

} // namespace platform::windows_backend
