// The variables that could make the program's libraries read a file or load code leave the
// environment, as the system and the C runtime see it; the ones the program and its tests need stay.

#include "mini_test.h"
#include "platform.h"
#include "untrusted_environment.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>
#endif

namespace {

void setVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // _putenv_s updates the C runtime's copies and the system's block together, so the readers in
    // seenValues start out agreeing. An empty value would delete the variable here, while setenv
    // would store it as empty, so the tests pass non-empty values. The last argument of setenv
    // overwrites a value the shell already set.
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

// What each reader of the environment sees: getenv, and on Windows also the wide C runtime copy and
// the system's block (OpenSSL reads the block, Qt and the C runtime the copies). Empty when unset.
std::vector<std::string> seenValues(const std::string& name) {
    std::vector<std::string> seen;
    const char* narrow = std::getenv(name.c_str());
    // A std::string must not be built from a null pointer, so an unset variable becomes "". An
    // unset variable and one set to nothing therefore look the same to the callers.
    seen.push_back(narrow != nullptr ? narrow : "");
#ifdef _WIN32
    const std::wstring wideName = platform::toWide(name);
    const wchar_t* wide = _wgetenv(wideName.c_str());
    seen.push_back(wide != nullptr ? platform::toUtf8(wide) : "");
    wchar_t buffer[512];
    // The call returns 0 for an unset variable, the length without the terminator when the value
    // fits, and the needed size when it does not. "offscreen" gives 9, and exactly those 9
    // characters are converted.
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer, 512);
    seen.push_back(length > 0 && length < 512 ? platform::toUtf8(buffer, length) : "");
#endif
    return seen;
}

// One reader that still sees a value is enough to make this false, so a removal that reaches only
// the runtime's copy or only the block fails the test.
bool unsetEverywhere(const std::string& name) {
    const auto seen = seenValues(name);
    return std::all_of(seen.begin(), seen.end(), [](const std::string& value) { return value.empty(); });
}

bool setEverywhere(const std::string& name, const std::string& value) {
    const auto seen = seenValues(name);
    return std::all_of(seen.begin(), seen.end(), [&value](const std::string& v) { return v == value; });
}

} // namespace

TEST_CASE(variables_that_load_code_or_read_files_are_removed_for_every_reader) {
    const std::vector<std::string> removed = {"OPENSSL_CONF",
                                              "OPENSSL_CONF_INCLUDE",
                                              "OPENSSL_MODULES",
                                              "OPENSSL_ENGINES",
                                              "OPENSSL_ia32cap",
                                              "SSL_CERT_FILE",
                                              "SSL_CERT_DIR",
                                              "CTLOG_FILE",
                                              "QT_PLUGIN_PATH",
                                              "QT_QPA_PLATFORM_PLUGIN_PATH",
                                              "QT_QPA_PLATFORMTHEME",
                                              "QT_QPA_GENERIC_PLUGINS",
                                              "QT_IM_MODULE",
                                              "QT_STYLE_OVERRIDE",
                                              "QT_LOAD_TESTABILITY",
                                              "QT_LOGGING_CONF",
                                              "GCONV_PATH"};
    // All names are set before the single call below, so one pass has to remove the whole list.
    for (const std::string& name : removed)
        setVariable(name, "C:/Users/Public/planted");
    const std::vector<std::string> reported = platform::removeUntrustedEnvironment();
    for (const std::string& name : removed) {
        // The same checks run for each name, and the context adds the name to a failure's output.
        minitest::Context context(name);
        CHECK(unsetEverywhere(name));
        // The report must hold the name spelled as it was set. Further names in the report are
        // accepted, since the machine running the test may have its own.
        CHECK(std::find(reported.begin(), reported.end(), name) != reported.end());
    }
}

TEST_CASE(what_the_program_and_its_tests_need_stays) {
    // The last two are near misses: SSL_CERT_FILES is a removed name plus one letter, and
    // MY_OPENSSL_CONF has the OPENSSL_ prefix in the middle. Matching too loosely would delete
    // them.
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"FONTCONFIG_FILE", "/tmp/fonts.conf"},
        {"QT_SCALE_FACTOR", "1.5"},       {"LANG", "fr_FR.UTF-8"},
        {"SSL_CERT_FILES", "x"},          {"MY_OPENSSL_CONF", "x"}};
    for (const auto& [name, value] : kept)
        setVariable(name, value);
    // Copied into a string because changing the environment may invalidate the pointer getenv
    // returned.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    platform::removeUntrustedEnvironment();
    for (const auto& [name, value] : kept) {
        minitest::Context context(name);
        CHECK(setEverywhere(name, value));
    }
    CHECK_EQ(std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : ""), path);
}

TEST_CASE(names_match_as_the_system_compares_them) {
    CHECK(platform::isUntrustedEnvironmentName("QT_PLUGIN_PATH"));
    // Any name starting with OPENSSL_ matches, known or not, whereas the QT_ name two lines down
    // must match as a whole.
    CHECK(platform::isUntrustedEnvironmentName("OPENSSL_anything"));
    CHECK(!platform::isUntrustedEnvironmentName("QT_PLUGIN_PATHS"));
    CHECK(!platform::isUntrustedEnvironmentName("XOPENSSL_CONF"));
    // Windows finds a variable whatever the letter case of the name asked for.
    CHECK_EQ(platform::isUntrustedEnvironmentName("qt_plugin_path"),
             platform::kSystem == platform::System::Windows);
    // The letter case rule holds for the prefix match as well as for whole names.
    CHECK_EQ(platform::isUntrustedEnvironmentName("openssl_conf"),
             platform::kSystem == platform::System::Windows);
}

#ifdef _WIN32
TEST_CASE(a_lower_case_name_is_removed_on_windows) {
    // This call changes the system's block alone, while _wputenv below goes through the C runtime,
    // so lower-case names are planted by both routes.
    SetEnvironmentVariableW(L"openssl_modules", L"C:\\Users\\Public");
    _wputenv(L"qt_plugin_path=C:\\Users\\Public");
    platform::removeUntrustedEnvironment();
    // Looking up the upper-case name still finds a lower-case variable on Windows, so a leftover
    // would be seen here.
    CHECK(unsetEverywhere("OPENSSL_MODULES"));
    CHECK(unsetEverywhere("QT_PLUGIN_PATH"));
}
#endif
