// The system's proxy setting: the two forms of exemption lists, the service address's host, and
// where each backend reads the setting (Linux: the environment; Windows: the user's Internet
// settings, checked under Wine with the registry values a user's settings write).

#include "mini_test.h"
#include "platform.h"
#include "proxy_bypass.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "linux_proxy.h"

#include <map>
#endif

using platform::bypassedByNoProxy;
using platform::bypassedByWindowsList;

namespace {

// One row of an exemption table: whether `list` lets `host` go past the proxy. The rows point at
// string literals and own nothing.
struct ExemptionRow {
    const char* host;
    const char* list;
    bool exempt;
};

// Taking the array by reference deduces N, so a table can grow without a separate count. The
// matcher is a function pointer, so both list syntaxes share this loop as long as they keep the
// same signature.
template <size_t N>
void checkExemptions(const ExemptionRow (&rows)[N],
                     bool (*bypassed)(const std::string&, const std::string&)) {
    for (const ExemptionRow& row : rows) {
        minitest::Context context(std::string(row.host) + " in " + minitest::show(row.list));
        CHECK_EQ(bypassed(row.host, row.list), row.exempt);
    }
}

} // namespace

TEST_CASE(no_proxy_lists_exempt_what_they_name) {
    const ExemptionRow rows[] = {
        {"127.0.0.1", "", false},
        {"127.0.0.1", "*", true},
        {"127.0.0.1", "localhost,127.0.0.1", true},
        {"127.0.0.12", "127.0.0.1", false},
        {"127.4.5.6", "10.0.0.0/8, 127.0.0.0/8", true},
        {"128.0.0.1", "127.0.0.0/8", false},
        {"10.1.2.3", "10.1.0.0/16", true},
        {"10.2.2.3", "10.1.0.0/16", false},
        {"10.2.2.3", "0.0.0.0/0", true},
        {"10.2.2.3", "10.2.2.3/33", false},
        {"region.corp.example", ".corp.example", true},
        {"region.corp.example", "corp.example", true},
        {"region.corp.example", "CORP.EXAMPLE", true},
        {"badcorp.example", "corp.example", false},
        {"corp.example", "corp.example:8092", true},
        {"region.corp.example", "other.example,,", false},
    };
    checkExemptions(rows, &bypassedByNoProxy);
}

TEST_CASE(windows_bypass_lists_take_wildcards_and_local) {
    const ExemptionRow rows[] = {
        {"127.0.0.1", "", false},
        {"127.0.0.1", "127.*", true},
        {"203.0.113.7", "127.*;10.*", false},
        {"region.corp.example", "*.corp.example", true},
        {"region.corp.example", "*.CORP.example", true},
        {"corp.example", "*.corp.example", false},
        {"intranet", "<local>", true},
        {"203.0.113.7", "<local>", false},
        {"203.0.113.7", "203.0.113.?", true},
        {"203.0.113.77", "203.0.113.?", false},
        {"203.0.113.7", "a.example 203.0.113.7", true},
    };
    checkExemptions(rows, &bypassedByWindowsList);
}

TEST_CASE(the_host_of_a_service_address) {
    CHECK_EQ(platform::hostOfUrl("https://127.4.1.1:8092/"), std::string("127.4.1.1"));
    // The scheme is recognised in any case, while the host keeps its spelling; the list matchers
    // have to ignore case themselves.
    CHECK_EQ(platform::hostOfUrl("HTTP://Region.Example/x"), std::string("Region.Example"));
    // Another scheme, or none at all, yields an empty host rather than a guess.
    CHECK_EQ(platform::hostOfUrl("ftp://a.example/"), std::string());
    CHECK_EQ(platform::hostOfUrl("127.0.0.1:8092"), std::string());
}

#ifndef _WIN32
TEST_CASE(the_environment_names_the_proxy_unless_no_proxy_exempts_the_host) {
    const std::string url = "https://127.4.1.1:8092/";
    // https_proxy wins over http_proxy, which serves only as the fallback for this https address.
    // The value comes back as written, with or without a scheme.
    const struct {
        std::map<std::string, std::string> variables;
        const char* proxy;
    } rows[] = {
        {{}, ""},
        {{{"https_proxy", "http://p.example:3128"}}, "http://p.example:3128"},
        {{{"HTTPS_PROXY", "http://p.example:3128"}}, "http://p.example:3128"},
        {{{"http_proxy", "p.example:8080"}}, "p.example:8080"},
        {{{"http_proxy", "p.example:8080"}, {"https_proxy", "s.example:3128"}}, "s.example:3128"},
        {{{"https_proxy", "s.example:3128"}, {"no_proxy", "127.0.0.0/8"}}, ""},
        {{{"https_proxy", "s.example:3128"}, {"NO_PROXY", "127.4.1.1"}}, ""},
        {{{"https_proxy", "s.example:3128"}, {"no_proxy", "10.0.0.0/8"}}, "s.example:3128"},
    };
    for (const auto& row : rows) {
        minitest::Context context("expecting " + minitest::show(row.proxy));
        // The lookup is handed in, so the rows do not depend on the real environment of the test
        // process. An unset variable reads as an empty string.
        const auto result = platform::linux_backend::environmentProxyFor(url, [&row](const char* name) {
            const auto it = row.variables.find(name);
            return it == row.variables.end() ? std::string() : it->second;
        });
        REQUIRE(result.ok);
        CHECK_EQ(result.value, std::string(row.proxy));
    }
    // Every variable names a proxy here, so the failure can only come from the address.
    CHECK(!platform::linux_backend::environmentProxyFor("not an address", [](const char*) {
               return std::string("p.example:1");
           }).ok);
}
#else
namespace {

const wchar_t* const kSettingsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

void setUserProxy(DWORD enable, const wchar_t* server, const wchar_t* exemptions) {
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS);
    RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
    RegSetValueExW(key, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server),
                   static_cast<DWORD>((wcslen(server) + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(exemptions),
                   static_cast<DWORD>((wcslen(exemptions) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

} // namespace

TEST_CASE(the_users_internet_settings_name_the_proxy) {
    // Created before the settings are written, and used again after they change, so the backend
    // has to read them at each call.
    const auto system = platform::createSystemPlatform();
    setUserProxy(1, L"127.6.8.5:3128", L"10.*;<local>");
    const auto named = system->systemProxyFor("https://127.4.1.1:8092/");
    const auto exempt = system->systemProxyFor("https://10.1.2.3:8092/");
    // Switching the proxy off before the first REQUIRE both prepares the last lookup and keeps a
    // failed check from leaving the proxy enabled for the user.
    setUserProxy(0, L"", L"");
    const auto off = system->systemProxyFor("https://127.4.1.1:8092/");
    REQUIRE(named.ok);
    CHECK_EQ(named.value, std::string("127.6.8.5:3128"));
    REQUIRE(exempt.ok);
    CHECK_EQ(exempt.value, std::string());
    REQUIRE(off.ok);
    CHECK_EQ(off.value, std::string());
}
#endif
