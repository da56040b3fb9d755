#include "windows_file_trust.h"

#include "wide_text.h"
#include "windows_system.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

namespace platform::windows_backend {
namespace {

// Rights on the path itself through which someone could change what it holds or put another file
// or folder in its place (a folder: add, delete or rename what it holds).
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE |
                                      WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights on a folder above it through which someone could rename or replace what lies on the way
// down, or give themselves any other right. Adding an entry of their own is harmless there.
constexpr ACCESS_MASK kReplaceRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

constexpr const wchar_t* kTrustedSids[] = {
    L"S-1-5-18",                                                       // SYSTEM
    L"S-1-5-32-544",                                                   // Administrators
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", // TrustedInstaller
    L"S-1-3-4", // OWNER RIGHTS: what the owner, checked on its own, may do
};

// The account's name where the system knows it ("BUILTIN\Users"), else its SID.
std::string accountName(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    if (sid != nullptr && LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return toUtf8(domainLength > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    return toUtf8(sidText(sid));
}

// Under Wine every process runs as the prefix's one user, with every right, and a file's owner is
// always that user: Wine maps access lists onto Unix permissions and reports the Unix owner back as
// the user (setting another owner is accepted and forgotten). That user stands for the
// administrators there; on Windows it is never trusted, since the unelevated programs of the same
// person run under the same account.
std::wstring wineUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    Handle owned(token);
    std::vector<unsigned char> buffer(512);
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size))
        return {};
    return sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

std::wstring parentOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    std::wstring parent = path.substr(0, separator);
    // "C:" alone is the drive's current folder, not its root.
    if (parent.size() == 2 && parent[1] == L':')
        parent += L'\\';
    return parent == path ? std::wstring() : parent;
}

// The full path without a trailing separator (the root keeps its own: "C:\").
std::wstring fullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    return full;
}

// Nothing when only the trusted accounts may make `rights` of changes to `path`; otherwise why not.
std::string whoElseMayChange(const std::wstring& path, ACCESS_MASK rights) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                               nullptr, &dacl, nullptr, &descriptor);
    // Not yet elevated, the program may not read the access list of a file that only administrators
    // may open (its credential list): the elevated copy reads it again, and refuses what it cannot read.
    if (status == ERROR_ACCESS_DENIED && !IsUserAnAdmin())
        return {};
    if (status != ERROR_SUCCESS)
        return "cannot read the access list of " + toUtf8(path) + ": " + systemMessage(status);
    std::string reason;
    if (!isTrustedAccount(owner)) {
        reason = toUtf8(path) + " belongs to " + accountName(owner);
    } else if (dacl == nullptr) {
        reason = toUtf8(path) + " has no access list: everyone may change it";
    } else {
        for (DWORD i = 0; i < dacl->AceCount && reason.empty(); ++i) {
            void* entry = nullptr;
            if (!GetAce(dacl, i, &entry))
                continue;
            const auto* header = static_cast<ACE_HEADER*>(entry);
            // Entries that only pass on to what the folder will hold do not apply to it.
            if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || header->AceType != ACCESS_ALLOWED_ACE_TYPE)
                continue;
            const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            const auto sid = reinterpret_cast<PSID>(const_cast<DWORD*>(&allowed->SidStart));
            if ((allowed->Mask & rights) != 0 && !isTrustedAccount(sid))
                reason = toUtf8(path) + " may be changed by " + accountName(sid);
        }
    }
    LocalFree(descriptor);
    return reason;
}

} // namespace

bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text))
        return L"nobody";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

bool isTrustedAccount(PSID sid) {
    static const std::wstring wineUser = underWine() ? wineUserSid() : std::wstring();
    const std::wstring text = sidText(sid);
    if (!wineUser.empty() && text == wineUser)
        return true;
    for (const wchar_t* listed : kTrustedSids) {
        if (text == listed)
            return true;
    }
    return false;
}

Result<bool> onlyAdministratorsMayChange(const std::string& path) {
    bool ok = false;
    const std::wstring wide = toWide(path, &ok);
    if (!ok || wide.empty())
        return Result<bool>::failure("not a path: " + path);
    std::wstring current = fullPath(wide);
    if (current.empty())
        return Result<bool>::failure("not a path: " + path);
    for (ACCESS_MASK rights = kChangeRights; !current.empty(); rights = kReplaceRights) {
        const std::string reason = whoElseMayChange(current, rights);
        if (!reason.empty())
            return Result<bool>::failure(reason);
        current = parentOf(current);
    }
    return Result<bool>::success(true);
}

} // namespace platform::windows_backend
