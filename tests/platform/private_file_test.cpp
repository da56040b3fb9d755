// Private files: written whole, replaced atomically, and readable by administrators only (Windows:
// the access list read back with the system's own calls; Linux: mode 0600).

#include "mini_test.h"
#include "private_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writePlainFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

#ifdef _WIN32
// The access list of `path` as the system reports it.
struct AccessList {
    bool read = false;
    bool protectedFromInheritance = false;
    std::vector<std::pair<std::string, ACCESS_MASK>> allowed; // SID as text, rights
    int otherEntries = 0;
};

AccessList accessListOf(const fs::path& path) {
    AccessList list;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.protectedFromInheritance = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            continue;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            ++list.otherEntries;
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &sid)) {
            list.allowed.emplace_back(platform::toUtf8(sid), allowed->Mask);
            LocalFree(sid);
        }
    }
    LocalFree(descriptor);
    list.read = true;
    return list;
}

// A folder whose inherited permissions let everyone do everything, as a folder a user chose might.
void makeOpenFolder(const fs::path& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                 &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const BOOL made = CreateDirectoryW(folder.wstring().c_str(), &attributes);
    LocalFree(descriptor);
    REQUIRE(made);
}
#endif

} // namespace

TEST_CASE(the_content_is_written_whole_and_replaces_an_earlier_file) {
    const fs::path file = fs::current_path() / "ta.key";
    writePlainFile(file, "an earlier, longer content that must not survive in part");
    const std::string content = std::string("-----BEGIN OpenVPN Static key V1-----\r\n\0\xff", 42);
    const auto written = platform::writePrivateFile(file.u8string(), content);
    REQUIRE(written.ok);
    CHECK_EQ(readFile(file), content);
    // Nothing but the file itself is left in the folder.
    CHECK_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 1);
}

TEST_CASE(a_missing_folder_fails_with_a_reason_and_leaves_nothing) {
    const fs::path file = fs::current_path() / "missing" / "client.key";
    const auto written = platform::writePrivateFile(file.u8string(), "key");
    CHECK(!written.ok);
    CHECK(!written.error.empty());
    CHECK(!fs::exists(file));
    CHECK_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 0);
}

#ifdef _WIN32
// Wine keeps no access list of its own for a file: it turns the one given at creation into Unix
// permissions and reports them back as SYSTEM, the owner and Everyone. There, what can be read back
// is that nobody but SYSTEM and the owner (an administrator, as every Wine user is) may open the file,
// where one written without the list grants Everyone read. On Windows the list is read back exactly.
bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_CASE(only_system_and_administrators_may_open_the_file_whatever_the_folder_allows) {
    const fs::path folder = fs::current_path() / "config";
    makeOpenFolder(folder);
    for (const char* name : {"client.key", "ca.crt"}) {
        minitest::Context context(name);
        const fs::path file = folder / name;
        // Replacing a file that took the folder's permissions gives the private list too.
        writePlainFile(file, "earlier");
        REQUIRE(platform::writePrivateFile(file.u8string(), "secret").ok);
        const AccessList list = accessListOf(file);
        REQUIRE(list.read);
        CHECK_EQ(list.otherEntries, 0);
        if (underWine()) {
            for (const auto& [sid, rights] : list.allowed) {
                minitest::Context entry(sid);
                CHECK(sid == "S-1-5-18" || sid.rfind("S-1-5-21-", 0) == 0); // SYSTEM or a user account
            }
        } else {
            CHECK(list.protectedFromInheritance);
            REQUIRE(list.allowed.size() == 2u);
            CHECK_EQ(list.allowed[0].first, std::string("S-1-5-18"));     // SYSTEM
            CHECK_EQ(list.allowed[1].first, std::string("S-1-5-32-544")); // Administrators
            for (const auto& [sid, rights] : list.allowed)
                CHECK_EQ(rights & FILE_ALL_ACCESS, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
        }
        CHECK_EQ(readFile(file), std::string("secret"));
    }
}
#else
TEST_CASE(the_file_is_readable_by_its_owner_only_whatever_the_umask) {
    const fs::path file = fs::current_path() / "client.key";
    writePlainFile(file, "earlier");
    fs::permissions(file, fs::perms::all);
    const mode_t previous = ::umask(0);
    const auto written = platform::writePrivateFile(file.u8string(), "secret");
    ::umask(previous);
    REQUIRE(written.ok);
    struct stat status {};
    REQUIRE(::stat(file.c_str(), &status) == 0);
    CHECK_EQ(status.st_mode & 07777, static_cast<mode_t>(0600));
}
#endif
