/*
 * Asks Windows for the user and domain names of the session this process runs in and resolves them
 * to a SID, so the answer follows the session's logon and not the process token.
 */
#include "windows_session_account.h"

#include "wide_text.h"

#include <windows.h>

#include <sddl.h>
#include <wtsapi32.h>

namespace platform::windows_backend {
namespace {

// Empty means either a failed query or an empty value; callers cannot tell the two apart.
std::wstring sessionText(DWORD session, WTS_INFO_CLASS what) {
    wchar_t* buffer = nullptr;
    DWORD size = 0;
    if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, what, &buffer, &size) ||
        buffer == nullptr)
        return {};
    std::wstring text(buffer);
    WTSFreeMemory(buffer);
    return text;
}

} // namespace

Result<std::string> sessionAccountSid() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return Result<std::string>::failure("no session: Windows error " + std::to_string(GetLastError()));
    const std::wstring user = sessionText(session, WTSUserName);
    if (user.empty())
        return Result<std::string>::failure("nobody is logged on to session " + std::to_string(session));
    const std::wstring domain = sessionText(session, WTSDomainName);
    // Domain "PC1" and user "guest" give "PC1\guest"; the qualified name keeps the lookup from
    // settling on a same-named account of another domain.
    const std::wstring account = domain.empty() ? user : domain + L"\\" + user;

    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    wchar_t referencedDomain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (!LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, referencedDomain, &domainSize, &use))
        return Result<std::string>::failure("the session's account is unknown: Windows error " +
                                            std::to_string(GetLastError()));
    wchar_t* text = nullptr;
    // The call allocates the text, so it is copied into result before LocalFree releases it.
    if (!ConvertSidToStringSidW(sid, &text))
        return Result<std::string>::failure("Windows error " + std::to_string(GetLastError()));
    const std::string result = toUtf8(text);
    LocalFree(text);
    return Result<std::string>::success(result);
}

} // namespace platform::windows_backend
