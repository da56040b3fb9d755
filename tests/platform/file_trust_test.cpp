// Who besides administrators may change a file or folder the elevated program runs or loads: the
// path itself and every folder above it, read back through the system's own permissions (Windows:
// access lists set through the Windows API; Linux: modes and owners).

#include "mini_test.h"
#include "platform.h"

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::unique_ptr<platform::Platform> backend() {
    return platform::createSystemPlatform();
}

void writeFile(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "x";
}

#ifdef _WIN32
// An installed folder as the installer leaves it: owned by Administrators, SYSTEM and
// Administrators full control, Users read and execute, nothing inherited from above.
constexpr const wchar_t* kInstalledSddl = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// The same, with a right to write for Everyone on this one entry, passed on to nothing below (under
// Wine Everyone is the one group whose rights Wine keeps).
constexpr const wchar_t* kOpenSddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1301bf;;;WD)";

void setAccessList(const fs::path& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.wstring().c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    REQUIRE(set == ERROR_SUCCESS);
}

// A fresh folder below one only administrators can change (the per-case temporary folder is the
// user's own on Windows), with the installed access list.
struct InstalledFolder {
    fs::path path;
    InstalledFolder() {
        wchar_t programData[MAX_PATH];
        REQUIRE(GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH) > 0);
        path = fs::path(programData) / ("pellucor-trust-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(path);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstalledSddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        const BOOL made = CreateDirectoryW(path.wstring().c_str(), &attributes);
        LocalFree(descriptor);
        REQUIRE(made);
    }
    ~InstalledFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void openToOthers(const fs::path& path) {
    setAccessList(path, kOpenSddl);
}
#else
struct InstalledFolder {
    fs::path path = fs::current_path() / "installed";
    InstalledFolder() {
        fs::remove_all(path);
        fs::create_directory(path);
        fs::permissions(path, fs::perms(0755));
    }
};

void openToOthers(const fs::path& path) {
    fs::permissions(path, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
}
#endif

std::string utf8(const fs::path& path) {
    return path.u8string();
}

} // namespace

TEST_CASE(an_installed_folder_and_its_files_are_trusted) {
    InstalledFolder installed;
    fs::create_directories(installed.path / "platforms");
    writeFile(installed.path / "platforms" / "qwindows.dll");
    for (const fs::path& path : {installed.path, installed.path / "platforms" / "qwindows.dll"}) {
        minitest::Context context(utf8(path));
        const auto checked = backend()->onlyAdministratorsMayChange(utf8(path));
        CHECK(checked.ok);
        CHECK_EQ(checked.error, std::string());
    }
}

TEST_CASE(what_others_may_change_is_refused_with_the_path_that_lets_them) {
    const struct {
        const char* what;
        const char* opened;  // below the installed folder, "" for the folder itself
        const char* checked; // below the installed folder
    } rows[] = {
        {"the folder itself", "", ""},
        {"a file in it", "bin/openvpn.exe", "bin/openvpn.exe"},
        {"a folder above the file", "bin", "bin/openvpn.exe"},
        {"the folder, two levels above", "", "bin/openvpn.exe"},
    };
    for (const auto& row : rows) {
        minitest::Context context(row.what);
        InstalledFolder installed;
        fs::create_directories(installed.path / "bin");
        writeFile(installed.path / "bin" / "openvpn.exe");
        fs::path opened = *row.opened == '\0' ? installed.path : installed.path / fs::u8path(row.opened);
        opened.make_preferred();
        openToOthers(opened);
        const auto checked = backend()->onlyAdministratorsMayChange(
            utf8((installed.path / fs::u8path(row.checked)).make_preferred()));
        CHECK(!checked.ok);
        // The reason names the path that others may change.
        minitest::Context reason(checked.error);
        CHECK(checked.error.find(utf8(opened)) != std::string::npos);
        CHECK(checked.error.find(utf8(opened) + "\\") == std::string::npos);
        CHECK(checked.error.find(utf8(opened) + "/") == std::string::npos);
    }
}

TEST_CASE(a_missing_path_is_not_trusted) {
    InstalledFolder installed;
    const auto checked = backend()->onlyAdministratorsMayChange(utf8(installed.path / "missing.exe"));
    CHECK(!checked.ok);
    CHECK(!checked.error.empty());
}

#ifndef _WIN32
TEST_CASE(a_sticky_folder_above_is_allowed_but_not_the_folder_itself) {
    InstalledFolder installed;
    fs::create_directory(installed.path / "shared");
    fs::permissions(installed.path / "shared", fs::perms(01777));
    fs::create_directory(installed.path / "shared" / "mine");
    fs::permissions(installed.path / "shared" / "mine", fs::perms(0755));
    CHECK(backend()->onlyAdministratorsMayChange(utf8(installed.path / "shared" / "mine")).ok);
    CHECK(!backend()->onlyAdministratorsMayChange(utf8(installed.path / "shared")).ok);
}

TEST_CASE(a_folder_of_another_user_is_refused) {
    InstalledFolder installed;
    fs::create_directory(installed.path / "theirs");
    if (::chown((installed.path / "theirs").c_str(), 65534, static_cast<gid_t>(-1)) != 0)
        SKIP("cannot give a folder to another user here");
    const auto checked = backend()->onlyAdministratorsMayChange(utf8(installed.path / "theirs"));
    CHECK(!checked.ok);
    CHECK(checked.error.find("belongs to user 65534") != std::string::npos);
}

TEST_CASE(a_link_is_judged_by_what_it_leads_to) {
    InstalledFolder installed;
    fs::create_directory(installed.path / "open");
    openToOthers(installed.path / "open");
    fs::create_directory_symlink(installed.path / "open", installed.path / "link");
    const auto checked = backend()->onlyAdministratorsMayChange(utf8(installed.path / "link"));
    CHECK(!checked.ok);
    CHECK(checked.error.find("/open may be written by others") != std::string::npos);
}
#endif

#ifdef _WIN32
// Wine keeps only the rights of Everyone and of its one user; Windows keeps every entry, and a right
// to write for the Users group (a folder outside Program Files inherits one from C:\) is refused.
TEST_CASE(users_granted_write_are_refused_on_windows) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        SKIP("Wine keeps no right of the Users group");
    InstalledFolder installed;
    setAccessList(installed.path, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)");
    const auto checked = backend()->onlyAdministratorsMayChange(utf8(installed.path));
    CHECK(!checked.ok);
    CHECK(checked.error.find("Users") != std::string::npos);
}
#endif
