// The machine policy as the system backend reads it: the registry's policy key on Windows (run under
// Wine in the cross-build), the policy file that only root may change on Linux.

#include "mini_test.h"
#include "platform.h"

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>
#else
#include "linux_platform.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// kKey points into this string's buffer, so the string must be declared first and must stay
// unchanged for as long as the tests use the pointer.
const std::wstring kKeyText = platform::toWide(platform::kWindowsPolicyKey);
const wchar_t* const kKey = kKeyText.c_str();

// Gives a case an empty policy key under HKEY_LOCAL_MACHINE and deletes the whole tree again at
// the end. This is the machine's real key, so policy values already set there are lost. If the key
// can't be created, `key` stays null, which a case must check before it sets values.
struct PolicyKey {
    HKEY key = nullptr;
    PolicyKey() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                        &key, nullptr);
    }
    ~PolicyKey() {
        // The handle is closed before the tree is deleted, because Windows keeps a deleted key
        // until its last open handle is closed.
        if (key)
            RegCloseKey(key);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    }
    // The size is in bytes and includes the closing null: a two-character text is stored as (2 +
    // 1) * 2 = 6 bytes. `type` lets a case store the same text as another kind of string value.
    bool setText(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) const {
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool setNumber(const wchar_t* name, DWORD value) const {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    }
};

TEST_CASE(policy_values_are_read_from_the_machine_policy_key) {
    PolicyKey policy;
    REQUIRE(policy.key != nullptr);
    // Holds a two-byte and a three-byte UTF-8 character, so the comparison below fails if either
    // conversion, to the registry's UTF-16 or back, loses text.
    const std::string folder = "C:\\Program Files\\Br\xC3\xA4stel \xE7\xBD\x91";
    REQUIRE(policy.setText(L"ManagerToolFolder", platform::toWide(folder)));
    REQUIRE(policy.setNumber(L"Region", 2));
    REQUIRE(policy.setNumber(L"ForbidRememberPassword", 1));
    // Expanded with the starting user's environment it could name any folder: refused.
    REQUIRE(policy.setText(L"VncViewerFolder", L"%USERPROFILE%\\vnc", REG_EXPAND_SZ));

    const platform::MachinePolicyRead read = platform::createSystemPlatform()->readMachinePolicy();
    // Four values were written; the expandable one must be missing here and appear as the single
    // problem instead, without spoiling the other three.
    CHECK_EQ(read.values.size(), size_t{3});
    REQUIRE(read.values.count("ManagerToolFolder") == 1);
    CHECK(read.values.at("ManagerToolFolder").kind == platform::PolicyValue::Kind::Text);
    CHECK_EQ(read.values.at("ManagerToolFolder").text, folder);
    REQUIRE(read.values.count("Region") == 1);
    CHECK(read.values.at("Region").kind == platform::PolicyValue::Kind::Number);
    CHECK_EQ(read.values.at("Region").number, 2u);
    REQUIRE(read.values.count("ForbidRememberPassword") == 1);
    CHECK_EQ(read.values.at("ForbidRememberPassword").number, 1u);
    REQUIRE(read.problems.size() == 1);
    CHECK(read.problems.front().find("VncViewerFolder") != std::string::npos);
}

TEST_CASE(no_policy_key_is_no_policy_and_no_problem) {
    // Clears a key left by anything earlier, so that the read really meets an absent key.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    const platform::MachinePolicyRead read = platform::createSystemPlatform()->readMachinePolicy();
    CHECK(read.values.empty());
    CHECK(read.problems.empty());
}

#else

// Replaces the whole content but keeps the mode of an existing file, while a new file's mode
// depends on the umask. That is why callers set the mode themselves afterwards.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Points a fresh backend at the given file, so the cases don't depend on a policy installed on the
// machine.
platform::MachinePolicyRead readFrom(const fs::path& path) {
    platform::linux_backend::LinuxPlatform::Options options;
    options.policyFilePath = path.string();
    return platform::linux_backend::LinuxPlatform(options).readMachinePolicy();
}

// The case's folder, owned by root and closed to others, as /etc is.
fs::path rootFolder() {
    const fs::path folder = fs::current_path() / "etc";
    // An existing folder is accepted. The mode is then set explicitly because the umask may have
    // narrowed it; the owner is simply the user running the tests.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    return folder;
}

TEST_CASE(a_root_only_policy_file_gives_its_texts_and_numbers) {
    if (::geteuid() != 0)
        SKIP("the policy file must be owned by root");
    const fs::path file = rootFolder() / "policy.json";
    write(file, R"({"ManagerToolFolder": "/opt/br\u00e4stel", "Region": 1, "ForbidRememberPassword": 1,
                    "Language": "en", "VncViewerFolder": ["/a"], "OpenVpnFolder": -1})");
    ::chmod(file.c_str(), 0644);
    const platform::MachinePolicyRead read = readFrom(file);
    CHECK_EQ(read.values.size(), size_t{4});
    REQUIRE(read.values.count("ManagerToolFolder") == 1);
    CHECK(read.values.at("ManagerToolFolder").kind == platform::PolicyValue::Kind::Text);
    CHECK_EQ(read.values.at("ManagerToolFolder").text, std::string("/opt/br\xC3\xA4stel"));
    REQUIRE(read.values.count("Region") == 1);
    CHECK(read.values.at("Region").kind == platform::PolicyValue::Kind::Number);
    CHECK_EQ(read.values.at("Region").number, 1u);
    CHECK_EQ(read.values.at("Language").text, std::string("en"));
    // An array and a negative number are no registry value: named, and left out.
    CHECK_EQ(read.problems.size(), size_t{2});
}

// One way to spoil a policy file that would otherwise be accepted. `prepare` runs after the file
// is written with mode 0644, and should break one condition only, so that a refusal can be put
// down to it.
struct Refusal {
    const char* what;
    void (*prepare)(const fs::path& folder, const fs::path& file);
};

TEST_CASE(a_policy_file_others_could_change_is_refused_whole) {
    if (::geteuid() != 0)
        SKIP("the policy file must be owned by root");
    const Refusal refusals[] = {
        {"group-writable file",
         [](const fs::path&, const fs::path& file) {
             ::chmod(file.c_str(), 0664);
         }},
        {"world-writable file",
         [](const fs::path&, const fs::path& file) {
             ::chmod(file.c_str(), 0646);
         }},
        {"file of another user",
         [](const fs::path&, const fs::path& file) {
             REQUIRE(::chown(file.c_str(), 65534, 65534) == 0);
         }},
        {"folder of another user",
         [](const fs::path& folder, const fs::path&) {
             REQUIRE(::chown(folder.c_str(), 65534, 0) == 0);
         }},
        {"folder others may write",
         [](const fs::path& folder, const fs::path&) {
             ::chmod(folder.c_str(), 0777);
         }},
        {"a link in the file's place",
         [](const fs::path& folder, const fs::path& file) {
             // The link leads to the same root-owned 0644 file, so only the link itself can be the
             // cause of the refusal.
             fs::rename(file, folder / "elsewhere.json");
             fs::create_symlink(folder / "elsewhere.json", file);
         }},
    };
    for (const Refusal& refusal : refusals) {
        minitest::Context context(refusal.what);
        const fs::path folder = rootFolder();
        const fs::path file = folder / "policy.json";
        fs::remove(file);
        write(file, R"({"Region": 2})");
        ::chmod(file.c_str(), 0644);
        refusal.prepare(folder, file);
        const platform::MachinePolicyRead read = readFrom(file);
        CHECK(read.values.empty());
        // One problem for the file as a whole, and no value kept from it.
        CHECK_EQ(read.problems.size(), size_t{1});
        ::chown(folder.c_str(), 0, 0);
        // rootFolder resets the mode but not the owner, so each row starts from a newly made
        // folder.
        fs::remove_all(folder);
    }
}

// Mode 0777 is refused above, but with the sticky bit other users can't rename or delete root's
// file, so they can't put their own in its place.
TEST_CASE(a_sticky_folder_that_others_may_write_still_serves) {
    if (::geteuid() != 0)
        SKIP("the policy file must be owned by root");
    const fs::path folder = rootFolder();
    ::chmod(folder.c_str(), 01777);
    const fs::path file = folder / "policy.json";
    write(file, R"({"Region": 0})");
    ::chmod(file.c_str(), 0600);
    const platform::MachinePolicyRead read = readFrom(file);
    CHECK(read.problems.empty());
    // Region 0 must count as a value that is present, not as an unset one.
    CHECK_EQ(read.values.size(), size_t{1});
}

TEST_CASE(a_missing_policy_file_is_no_policy_and_a_damaged_one_a_problem) {
    const fs::path folder = rootFolder();
    // Needs no root, as there is no file whose owner could matter, so it runs before the skip.
    const platform::MachinePolicyRead missing = readFrom(folder / "policy.json");
    CHECK(missing.values.empty());
    CHECK(missing.problems.empty());
    if (::geteuid() != 0)
        SKIP("the policy file must be owned by root");
    // An object never closed, valid JSON that is not an object, and an empty file: each must give
    // one problem, unlike the missing file.
    for (const char* damaged : {"{\"Region\": 1", "[1, 2]", ""}) {
        minitest::Context context(damaged);
        write(folder / "policy.json", damaged);
        ::chmod((folder / "policy.json").c_str(), 0644);
        const platform::MachinePolicyRead read = readFrom(folder / "policy.json");
        CHECK(read.values.empty());
        CHECK_EQ(read.problems.size(), size_t{1});
    }
}

#endif

} // namespace
