#include "windows_proxy.h"

#include "proxy_bypass.h"
#include "wide_text.h"
#include "windows_system.h"

#include <windows.h>

#include <winhttp.h>

namespace platform::windows_backend {
namespace {

// The strings WinHTTP hands out are the caller's to free with GlobalFree.
class GlobalText {
public:
    explicit GlobalText(LPWSTR text = nullptr) : m_text(text) {}
    ~GlobalText() {
        if (m_text)
            GlobalFree(m_text);
    }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;
    LPWSTR* out() { return &m_text; }
    bool empty() const { return m_text == nullptr || *m_text == L'\0'; }
    std::string utf8() const { return m_text ? toUtf8(m_text) : std::string(); }
    LPCWSTR get() const { return m_text; }

private:
    LPWSTR m_text = nullptr;
};

struct SessionHandle {
    HINTERNET handle = nullptr;
    ~SessionHandle() {
        if (handle)
            WinHttpCloseHandle(handle);
    }
};

// What an automatic configuration (a script, or detection of one) gives for `url`; false when
// none could be had, so that the manual settings apply.
bool automaticProxyFor(const std::wstring& url, LPCWSTR scriptUrl, bool detect, std::string& proxy) {
    SessionHandle session;
    session.handle = WinHttpOpen(L"PellucorViewer", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.handle)
        return false;
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (scriptUrl) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = scriptUrl;
    }
    if (detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    // A script server that asks for a login gets the logged-on user's.
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.handle, url.c_str(), &options, &info))
        return false;
    GlobalText server(info.lpszProxy);
    GlobalText bypass(info.lpszProxyBypass);
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? server.utf8() : std::string();
    return true;
}

const wchar_t* const kInternetSettings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::wstring userSettingText(const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// The manual proxy as the Internet settings keep it in their own values (ProxyEnable, ProxyServer,
// ProxyOverride), which is what WinINet reads and what policies and deployment scripts set. WinHTTP's
// view of the user's settings comes from the settings page's binary record, which such tools do not
// write; false when the values name no proxy.
bool userSettingProxy(std::string& proxy, std::string& bypass) {
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", RRF_RT_REG_DWORD, nullptr,
                     &enabled, &size) != ERROR_SUCCESS ||
        enabled == 0)
        return false;
    proxy = toUtf8(userSettingText(L"ProxyServer"));
    bypass = toUtf8(userSettingText(L"ProxyOverride"));
    return !proxy.empty();
}

} // namespace

Result<std::string> systemProxyFor(const std::string& url) {
    bool ok = false;
    const std::wstring wideUrl = toWide(url, &ok);
    const std::string host = hostOfUrl(url);
    if (!ok || host.empty())
        return Result<std::string>::failure("not an http or https address");

    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (WinHttpGetIEProxyConfigForCurrentUser(&user)) {
        GlobalText scriptUrl(user.lpszAutoConfigUrl);
        GlobalText manual(user.lpszProxy);
        GlobalText manualBypass(user.lpszProxyBypass);
        // Detection (on by default) that finds no script falls back to the manual settings, as
        // WinINet does.
        std::string proxy;
        if ((user.fAutoDetect || !scriptUrl.empty()) &&
            automaticProxyFor(wideUrl, scriptUrl.empty() ? nullptr : scriptUrl.get(),
                              user.fAutoDetect != FALSE, proxy))
            return Result<std::string>::success(proxy);
        if (!manual.empty())
            return Result<std::string>::success(
                bypassedByWindowsList(host, manualBypass.utf8()) ? std::string() : manual.utf8());
    }
    std::string settingProxy;
    std::string settingBypass;
    if (userSettingProxy(settingProxy, settingBypass))
        return Result<std::string>::success(bypassedByWindowsList(host, settingBypass) ? std::string()
                                                                                       : settingProxy);

    WINHTTP_PROXY_INFO machine{};
    if (!WinHttpGetDefaultProxyConfiguration(&machine))
        return Result<std::string>::failure("WinHttpGetDefaultProxyConfiguration: " +
                                            systemMessage(GetLastError()));
    GlobalText server(machine.lpszProxy);
    GlobalText bypass(machine.lpszProxyBypass);
    if (machine.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || server.empty() ||
        bypassedByWindowsList(host, bypass.utf8()))
        return Result<std::string>::success({});
    return Result<std::string>::success(server.utf8());
}

} // namespace platform::windows_backend
