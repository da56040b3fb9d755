// The system backend through the platform interface: one table of behaviour for Linux and Windows
// (run under Wine in the cross-build), with cases of their own where the systems differ.

#include "mini_test.h"
#include "platform.h"
#include "platform_util.h"
#include "start_failure.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#ifdef _WIN32
#include "wide_text.h"
#include "windows_session_account.h"

#include <windows.h>

#include <cstring>
#include <sddl.h>
#include <wincrypt.h>
#else
#include "linux_instance_claim.h"
#include "linux_platform.h"
#include "linux_secret_store.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

namespace {

#ifdef _WIN32
unsigned long processId() {
    return GetCurrentProcessId();
}
#else
unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}
#endif

// Each case gets a backend of its own; on Linux its key lives in the case's folder.
std::unique_ptr<platform::Platform> makePlatform() {
#ifdef _WIN32
    return platform::createSystemPlatform();
#else
    platform::linux_backend::LinuxPlatform::Options options;
    options.keyFilePath = (fs::current_path() / "keys" / "secret.key").string();
    return std::make_unique<platform::linux_backend::LinuxPlatform>(options);
#endif
}

std::string utf8Path(const fs::path& path) {
    return path.u8string();
}

// A copy of the test child under a name no other test uses (longer than the 15 characters Linux
// keeps of a process name), in the case's folder. Returns its path.
fs::path copyOfChild(const std::string& baseName) {
    const fs::path source =
        fs::path(minitest::executableFolder()) / platform::imageName("platform_test_child");
    const fs::path target = fs::current_path() / platform::imageName(baseName);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

// A name per case and test process, so that children still ending after one case never count in
// the next.
std::string uniqueChildName(const std::string& tag) {
    return "pellucor_child_" + tag + "_" + std::to_string(processId());
}

[[maybe_unused]] std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The arguments the child recorded in `folder`, or nullopt when it has not (yet) written them.
std::optional<Args> recordedArgs(const fs::path& folder = fs::current_path()) {
    // On Windows the file can be there but not yet open to us while the child's rename finishes.
    std::ifstream in(folder / "child-args.txt", std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Args args;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// Parameter texts and the arguments a program receives from them.
struct ArgumentRow {
    const char* what;
    std::string parameters;
    Args expected;
};
const std::vector<ArgumentRow>& argumentRows() {
    static const std::vector<ArgumentRow> rows = {
        {"no parameters", "", {}},
        {"tunnel start",
         R"(--log-append "C:/Program Files/Pellucor/openvpn.log" --config "C:/vpn root/config/client.ovpn")",
         {"--log-append", "C:/Program Files/Pellucor/openvpn.log", "--config",
          "C:/vpn root/config/client.ovpn"}},
        {"escaped quotes and backslashes",
         R"("say \"hi\"" "C:\dir\\" a\\b)",
         {R"(say "hi")", R"(C:\dir\)", R"(a\\b)"}},
        {"empty argument", R"("" x)", {"", "x"}},
        {"text beyond ASCII",
         "\"Zo\xC3\xAB \xE7\xBD\x91\xE7\xBB\x9C\"",
         {"Zo\xC3\xAB \xE7\xBD\x91\xE7\xBB\x9C"}},
    };
    return rows;
}

} // namespace

// ---- starting and ending programs ----

TEST_CASE(a_kept_program_gets_the_parameter_text_and_the_given_working_folder) {
    auto backend = makePlatform();
    const fs::path child = copyOfChild(uniqueChildName("args"));
    const fs::path folder = fs::current_path() / "work folder";
    fs::create_directories(folder);
    for (const ArgumentRow& row : argumentRows()) {
        minitest::Context context(row.what);
        fs::remove(folder / "child-args.txt");
        auto started = backend->startOwned(utf8Path(child), row.parameters, utf8Path(folder),
                                           platform::WindowMode::Hidden);
        REQUIRE(started != nullptr);
        // The child writes into its working folder, which nothing but the start named.
        std::optional<Args> args;
        CHECK(minitest::waitUntil([&] { return (args = recordedArgs(folder)).has_value(); }, 15s));
        if (args)
            CHECK_EQ(*args, row.expected);
    }
    CHECK(!fs::exists("child-args.txt"));
}

TEST_CASE(a_detached_program_gets_each_argument_whole_and_the_given_working_folder) {
    auto backend = makePlatform();
    const fs::path child = copyOfChild(uniqueChildName("detached"));
    const fs::path folder = fs::current_path() / "tool folder";
    fs::create_directories(folder);
    for (const ArgumentRow& row : argumentRows()) {
        minitest::Context context(row.what);
        fs::remove(folder / "child-args.txt");
        REQUIRE(backend->startDetached(utf8Path(child), row.expected, utf8Path(folder)));
        std::optional<Args> args;
        CHECK(minitest::waitUntil([&] { return (args = recordedArgs(folder)).has_value(); }, 15s));
        if (args)
            CHECK_EQ(*args, row.expected);
    }
}

#ifdef _WIN32
namespace {
std::map<std::string, std::string> recordedEnvironment(const fs::path& folder) {
    std::map<std::string, std::string> variables;
    std::ifstream in(folder / "child-environment.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=', 1);
        if (equals != std::string::npos) {
            std::string name = line.substr(0, equals);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            variables[name] = line.substr(equals + 1);
        }
    }
    return variables;
}

std::string systemFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH];
    const UINT length = query(folder, MAX_PATH);
    return platform::toUtf8(folder, length);
}
} // namespace

// Elevated (as every Wine user is), what the program starts gets the system's own folders in
// SystemRoot, windir, ComSpec and PATH, and nothing of what whoever started the program set: not a
// library's variable, not a folder of their own in SystemRoot.
TEST_CASE(started_programs_get_the_systems_own_environment) {
    REQUIRE(makePlatform()->isAdmin());
    SetEnvironmentVariableW(L"SystemRoot", L"C:\\planted");
    SetEnvironmentVariableW(L"OPENSSL_CONF", L"C:\\planted\\openssl.cnf");
    SetEnvironmentVariableW(L"PELLUCOR_USERS_OWN", L"planted");
    const std::string windows = systemFolder(GetSystemWindowsDirectoryW);
    const std::string system = systemFolder(GetSystemDirectoryW);
    const fs::path child = copyOfChild(uniqueChildName("environment"));
    for (const bool owned : {true, false}) {
        minitest::Context context(owned ? "kept (OpenVPN)" : "detached (a tool)");
        const fs::path folder = fs::current_path() / (owned ? "kept" : "detached");
        fs::create_directories(folder);
        auto backend = makePlatform();
        std::unique_ptr<platform::OwnedProcess> kept;
        if (owned)
            REQUIRE((kept = backend->startOwned(utf8Path(child), "--environment", utf8Path(folder),
                                                platform::WindowMode::Hidden)) != nullptr);
        else
            REQUIRE(backend->startDetached(utf8Path(child), {"--environment"}, utf8Path(folder)));
        REQUIRE(minitest::waitUntil([&] { return recordedArgs(folder).has_value(); }, 15s));
        const auto variables = recordedEnvironment(folder);
        CHECK_EQ(variables.count("SYSTEMROOT") ? variables.at("SYSTEMROOT") : "", windows);
        CHECK_EQ(variables.count("WINDIR") ? variables.at("WINDIR") : "", windows);
        CHECK_EQ(variables.count("COMSPEC") ? variables.at("COMSPEC") : "", system + "\\cmd.exe");
        CHECK(variables.count("PATH") && variables.at("PATH").rfind(system + ";" + windows + ";", 0) == 0);
        CHECK(!variables.count("OPENSSL_CONF"));
        CHECK(!variables.count("PELLUCOR_USERS_OWN"));
    }
    SetEnvironmentVariableW(L"SystemRoot", platform::toWide(windows).c_str());
    SetEnvironmentVariableW(L"OPENSSL_CONF", nullptr);
    SetEnvironmentVariableW(L"PELLUCOR_USERS_OWN", nullptr);
}

// Elevated, a tool starts as the signed-in user: without administrator rights, at medium integrity
// (the shell's token, or without a shell our own with those rights taken away); OpenVPN keeps them.
TEST_CASE(tools_start_without_administrator_rights_and_openvpn_with_them) {
    REQUIRE(makePlatform()->isAdmin());
    const fs::path child = copyOfChild(uniqueChildName("rights"));
    auto backend = makePlatform();
    const fs::path tool = fs::current_path() / "tool";
    const fs::path tunnel = fs::current_path() / "tunnel";
    fs::create_directories(tool);
    fs::create_directories(tunnel);
    REQUIRE(backend->startDetached(utf8Path(child), {"--rights"}, utf8Path(tool)));
    auto kept =
        backend->startOwned(utf8Path(child), "--rights", utf8Path(tunnel), platform::WindowMode::Hidden);
    REQUIRE(kept != nullptr);
    REQUIRE(minitest::waitUntil([&] { return recordedArgs(tool) && recordedArgs(tunnel); }, 15s));
    const std::string toolRights = readFile(tool / "child-rights.txt");
    CHECK(toolRights.rfind("administrator=0 ", 0) == 0);
    // Wine keeps the integrity level of the token a program is started with, whatever is set on it.
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (!underWine)
        CHECK_EQ(toolRights, std::string("administrator=0 integrity=S-1-16-8192\n"));
    CHECK(readFile(tunnel / "child-rights.txt").rfind("administrator=1 ", 0) == 0);
}
#endif

TEST_CASE(a_missing_program_is_not_started) {
    auto backend = makePlatform();
    const std::string missing = utf8Path(fs::current_path() / platform::imageName("no_such_program"));
    const std::string folder = utf8Path(fs::current_path());
    CHECK(backend->startOwned(missing, "", folder, platform::WindowMode::Hidden) == nullptr);
    CHECK(backend->startOwned(missing, "a b", folder, platform::WindowMode::ShownNormally) == nullptr);
    CHECK(!backend->startDetached(missing, {}, folder));
}

// A refused start leaves the system's own reason: ENOENT and ERROR_FILE_NOT_FOUND are both 2; a file
// that is no program is EACCES (13) on Linux (no execute right) and ERROR_BAD_EXE_FORMAT (193) on
// Windows. A start that succeeds clears the reason.
TEST_CASE(a_refused_start_gives_the_systems_code_and_text) {
    auto backend = makePlatform();
    const std::string folder = utf8Path(fs::current_path());
    const std::string missing = utf8Path(fs::current_path() / platform::imageName("no_such_program"));
    const fs::path notAProgram = fs::current_path() / platform::imageName("not_a_program");
    {
        std::ofstream text(notAProgram);
        text << "plain text, no program\n";
    }
    const long notAProgramCode = platform::kSystem == platform::System::Windows ? 193 : 13;
    const fs::path child = copyOfChild(uniqueChildName("reason"));

    for (const bool owned : {true, false}) {
        const auto start = [&](const std::string& program) {
            return owned ? backend->startOwned(program, "quick", folder, platform::WindowMode::Hidden) !=
                               nullptr
                         : backend->startDetached(program, {"quick"}, folder);
        };
        CHECK(!start(missing));
        platform::StartFailure why = platform::lastStartFailure();
        CHECK_EQ(why.code, 2L);
        CHECK(!why.systemText.empty());
        CHECK_EQ(why.describe(), "error 2: " + why.systemText);

        CHECK(!start(utf8Path(notAProgram)));
        why = platform::lastStartFailure();
        CHECK_EQ(why.code, notAProgramCode);
        CHECK(!why.systemText.empty());

        CHECK(start(utf8Path(child)));
        CHECK_EQ(platform::lastStartFailure().code, 0L);
        CHECK(platform::lastStartFailure().systemText.empty());
    }
}

TEST_CASE(ending_a_kept_program_ends_it_and_nothing_else_of_its_name) {
    auto backend = makePlatform();
    const fs::path child = copyOfChild(uniqueChildName("own"));
    const std::string folder = utf8Path(fs::current_path());
    auto ours = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
    // The same program, started by someone else: it must outlive the end of ours.
    auto others = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
    REQUIRE(ours != nullptr && others != nullptr);
    CHECK(ours->running());
    CHECK(others->running());

    CHECK(ours->end());
    CHECK(minitest::waitUntil([&] { return !ours->running(); }, 15s));
    CHECK(others->running());
    CHECK(ours->end()); // again, after it has gone: harmless

    // Letting go of the handle ends the program too.
    others.reset();
    auto third = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
    REQUIRE(third != nullptr);
    CHECK(third->running());
}

TEST_CASE(a_program_that_ended_by_itself_no_longer_runs) {
    auto backend = makePlatform();
    const fs::path child = copyOfChild(uniqueChildName("quick"));
    auto quick = backend->startOwned(utf8Path(child), "quick", utf8Path(fs::current_path()),
                                     platform::WindowMode::Hidden);
    REQUIRE(quick != nullptr);
    CHECK(minitest::waitUntil([&] { return !quick->running(); }, 15s));
    CHECK(quick->end());
}

// The end of a kept program is reported once, from a thread that waits on it, whether it ended by
// itself or was ended; a handle dropped first never reports, and one already ended reports at once.
TEST_CASE(the_end_of_a_kept_program_is_reported_once_from_a_waiting_thread) {
    auto backend = makePlatform();
    const std::string folder = utf8Path(fs::current_path());
    const fs::path child = copyOfChild(uniqueChildName("ends"));
    struct Report {
        std::atomic<int> calls{0};
        std::atomic<bool> otherThread{false};
    };
    const auto follow = [](platform::OwnedProcess& process, Report& report) {
        const std::thread::id caller = std::this_thread::get_id();
        process.onEnded([&report, caller] {
            report.otherThread = std::this_thread::get_id() != caller;
            ++report.calls;
        });
    };

    Report byItself;
    auto quick = backend->startOwned(utf8Path(child), "quick", folder, platform::WindowMode::Hidden);
    REQUIRE(quick != nullptr);
    follow(*quick, byItself);
    CHECK(minitest::waitUntil([&] { return byItself.calls == 1; }, 15s));
    CHECK(byItself.otherThread);
    CHECK(!quick->running());

    Report late; // set after the end: called at once, on this thread
    follow(*quick, late);
    CHECK_EQ(late.calls.load(), 1);
    CHECK(!late.otherThread);

    Report ended;
    auto lingering = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
    REQUIRE(lingering != nullptr);
    follow(*lingering, ended);
    std::this_thread::sleep_for(200ms);
    CHECK_EQ(ended.calls.load(), 0); // still running
    CHECK(lingering->end());
    CHECK(minitest::waitUntil([&] { return ended.calls == 1; }, 15s));
    CHECK(ended.otherThread);

    Report dropped;
    auto forgotten = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
    REQUIRE(forgotten != nullptr);
    follow(*forgotten, dropped);
    forgotten.reset();
    std::this_thread::sleep_for(500ms);
    CHECK_EQ(dropped.calls.load(), 0);
    CHECK_EQ(byItself.calls.load(), 1);
    CHECK_EQ(ended.calls.load(), 1);
}

// The watch starts wherever the system offers one, and stopping it returns at once (its thread, its
// window on Windows, its notification are all let go).
TEST_CASE(a_network_watch_starts_and_stops_promptly) {
    auto backend = makePlatform();
    std::atomic<int> changes{0};
    auto watch = backend->watchNetworkChanges([&changes] { ++changes; });
    if (platform::kSystem == platform::System::Windows && watch == nullptr) {
        // Wine without a display has neither the interface notification nor a window for the power
        // broadcasts; the program then pings at its usual pace.
        std::printf("no network watch here (Wine without a display)\n");
        return;
    }
    REQUIRE(watch != nullptr);
    const auto begun = std::chrono::steady_clock::now();
    watch.reset();
    CHECK(std::chrono::steady_clock::now() - begun < 2s);
}

TEST_CASE(the_executable_path_is_this_programs) {
    const std::string path = makePlatform()->executablePath();
    CHECK_EQ(fs::u8path(path).filename().u8string(), platform::imageName("platform_backend_test"));
    CHECK(fs::u8path(path).is_absolute());
}

// ---- one copy per session ----

TEST_CASE(only_the_first_claim_holds_and_a_later_one_brings_it_forward) {
    auto backend = makePlatform();
    auto first = backend->claimSingleInstance();
    REQUIRE(first != nullptr);
    std::atomic<int> raised{0};
    first->onAnotherStart([&raised] { ++raised; });

    auto other = makePlatform(); // as another copy of the program would
    CHECK(other->claimSingleInstance() == nullptr);
    CHECK(minitest::waitUntil([&] { return raised == 1; }, 10s));
    CHECK(other->claimSingleInstance() == nullptr);
    CHECK(minitest::waitUntil([&] { return raised == 2; }, 10s));

    // Once the first copy has gone, the next one holds.
    first.reset();
    auto next = other->claimSingleInstance();
    CHECK(next != nullptr);
}

#ifndef _WIN32
// Another local user binds the abstract name first, to keep the program from starting: the claim
// is taken all the same (in a folder only this user or root can write to), and still one copy.
TEST_CASE(another_user_holding_the_name_does_not_stop_the_program) {
    if (::geteuid() != 0)
        SKIP("needs root, to run the squatter as another user");
    int ready[2];
    REQUIRE(::pipe(ready) == 0);
    const pid_t squatter = ::fork();
    REQUIRE(squatter >= 0);
    if (squatter == 0) {
        ::close(ready[0]);
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(1);
        const std::string name = platform::linux_backend::instanceSocketName();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 2));
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                        std::min(name.size(), sizeof address.sun_path - 2));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(s, 4) != 0)
            ::_exit(2);
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(3);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool squatting = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (squatting) {
        auto first = makePlatform()->claimSingleInstance();
        CHECK(first != nullptr);
        std::atomic<int> raised{0};
        if (first)
            first->onAnotherStart([&raised] { ++raised; });
        CHECK(makePlatform()->claimSingleInstance() == nullptr); // a second copy of this user's
        CHECK(minitest::waitUntil([&] { return raised == 1; }, 10s));
    }
    ::kill(squatter, SIGKILL);
    int status = 0;
    ::waitpid(squatter, &status, 0);
    REQUIRE(squatting);
}
#endif

#ifdef _WIN32
// A Local\ name that another program of the session took first is not taken for a running copy.
TEST_CASE(a_name_another_program_took_first_is_no_running_copy) {
    // Created first, as any program of the session could: no owner of ours, open to everyone.
    HANDLE squatter = CreateMutexW(nullptr, FALSE, L"Local\\PellucorViewer.Instance");
    HANDLE squatterEvent = CreateEventW(nullptr, FALSE, FALSE, L"Local\\PellucorViewer.Raise");
    REQUIRE(squatter != nullptr && squatterEvent != nullptr);
    auto backend = makePlatform();
    auto first = backend->claimSingleInstance();
    CHECK(first != nullptr);
    CloseHandle(squatterEvent);
    CloseHandle(squatter);
}
#endif

// ---- secrets ----

TEST_CASE(a_protected_secret_round_trips_and_never_shows_the_plain_text) {
    auto backend = makePlatform();
    for (const std::string& plain : {std::string("P\xC3\xA4sswort \xE5\xAF\x86\xE7\xA0\x81 \xF0\x9F\x94\x91"),
                                     std::string("plain-ascii"), std::string(), std::string(300, 'x')}) {
        minitest::Context context("secret " + minitest::show(plain));
        const auto protectedText = backend->protectSecret(plain);
        REQUIRE(protectedText.ok);
        CHECK(protectedText.value.rfind(platform::kProtectedMarker, 0) == 0);
        CHECK(platform::isProtectedText(protectedText.value));
        if (!plain.empty())
            CHECK(protectedText.value.find(plain) == std::string::npos);
        for (const char c : protectedText.value) // printable, fit for a JSON string without escapes
            CHECK(c > 0x20 && c < 0x7F && c != '"' && c != '\\');
        const auto back = backend->unprotectSecret(protectedText.value);
        REQUIRE(back.ok);
        CHECK_EQ(back.value, plain);
    }
    // A fresh random salt or nonce each time: equal passwords do not give equal text.
    CHECK(backend->protectSecret("same").value != backend->protectSecret("same").value);
}

#ifndef _WIN32
// The key protects the saved passwords only from whoever cannot reach it: a key file or a folder on
// its way that another user owns, or that others may write (the key also read), is refused.
TEST_CASE(a_key_file_or_folder_open_to_other_users_is_refused) {
    namespace lb = platform::linux_backend;
    const std::string folder = (fs::current_path() / "keys").string();
    const std::string key = folder + "/secret.key";
    const auto stored = lb::protectSecret("s3cret", key);
    REQUIRE(stored.ok);
    CHECK(lb::unprotectSecret(stored.value, key).ok);
    struct Row {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> mend;
        bool needsRoot;
    };
    const std::vector<Row> rows{
        {"the key readable by others", [&] { ::chmod(key.c_str(), 0644); },
         [&] { ::chmod(key.c_str(), 0600); }, false},
        {"the key writable by the group", [&] { ::chmod(key.c_str(), 0620); },
         [&] { ::chmod(key.c_str(), 0600); }, false},
        {"the folder writable by others", [&] { ::chmod(folder.c_str(), 0777); },
         [&] { ::chmod(folder.c_str(), 0700); }, false},
        {"the key owned by another user", [&] { CHECK(::chown(key.c_str(), 65534, 65534) == 0); },
         [&] { CHECK(::chown(key.c_str(), 0, 0) == 0); }, true},
        {"the folder owned by another user", [&] { CHECK(::chown(folder.c_str(), 65534, 65534) == 0); },
         [&] { CHECK(::chown(folder.c_str(), 0, 0) == 0); }, true},
    };
    for (const Row& row : rows) {
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        minitest::Context context(row.what);
        row.spoil();
        const auto read = lb::unprotectSecret(stored.value, key);
        CHECK(!read.ok);
        CHECK(!lb::protectSecret("other", key).ok);
        row.mend();
        CHECK(lb::unprotectSecret(stored.value, key).ok);
    }
    // A sticky folder others may write to (as /tmp) cannot have its entries replaced: it stays usable.
    ::chmod(folder.c_str(), 01777);
    CHECK(lb::unprotectSecret(stored.value, key).ok);
}
#endif

TEST_CASE(an_altered_or_foreign_protected_value_is_refused) {
    auto backend = makePlatform();
    const auto protectedText = backend->protectSecret("s3cret \xE5\xAF\x86");
    REQUIRE(protectedText.ok);
    const std::string marker = platform::kProtectedMarker;
    const auto blob = platform::util::base64Decode(protectedText.value.substr(marker.size()));
    REQUIRE(blob.has_value());

    std::vector<std::pair<std::string, std::string>> bad;
    std::vector<size_t> positions = {0, blob->size() - 20, blob->size() - 1};
#ifndef _WIN32
    // Every byte counts here. Wine's DPAPI leaves some header fields unchecked and ignores bytes
    // after the blob, so under Wine only the version, the sealed data and the signature are altered.
    positions.push_back(blob->size() / 2);
    bad.emplace_back("longer", marker + platform::util::base64Encode(*blob + "x"));
#endif
    for (const size_t at : positions) {
        std::string altered = *blob;
        altered[at] = static_cast<char>(altered[at] ^ 0x01);
        bad.emplace_back("one bit changed at byte " + std::to_string(at),
                         marker + platform::util::base64Encode(altered));
    }
    bad.emplace_back("cut short", marker + platform::util::base64Encode(blob->substr(0, blob->size() - 4)));
    bad.emplace_back("no marker", platform::util::base64Encode(*blob));
    bad.emplace_back("not base64", marker + "***not base64***");
    bad.emplace_back("empty after the marker", marker);
    bad.emplace_back("the other system's marker",
                     (marker == platform::kLinuxProtectedMarker ? platform::kWindowsProtectedMarker
                                                                : platform::kLinuxProtectedMarker) +
                         protectedText.value.substr(marker.size()));
    bad.emplace_back("a plain password", "hunter2");
    bad.emplace_back("nothing", "");
    for (const auto& [what, text] : bad) {
        minitest::Context context(what);
        const auto result = backend->unprotectSecret(text);
        CHECK(!result.ok);
        CHECK(!result.error.empty());
        CHECK(result.value.empty());
    }
    CHECK_EQ(backend->unprotectSecret(protectedText.value).value, "s3cret \xE5\xAF\x86");
}

// ---- ping ----

TEST_CASE(the_ping_of_loopback_comes_back_whole_and_answered) {
    auto backend = makePlatform();
    const auto raw = backend->runPing("127.0.0.1");
    REQUIRE(raw.ok);
    const auto text = backend->decodeLegacyCodePage(raw.value);
    REQUIRE(text.ok);
    CHECK(text.value.find("127.0.0.1") != std::string::npos);
    // The heartbeat reads the echo replies, each of which carries its time to live.
#ifdef _WIN32
    CHECK(text.value.find("TTL=") != std::string::npos);
#else
    CHECK(text.value.find("ttl=") != std::string::npos);
    CHECK(text.value.find("4 packets transmitted, 4 received, 0% packet loss") != std::string::npos);
#endif
}

TEST_CASE(a_cancelled_ping_returns_at_once) {
    auto backend = makePlatform();
    // Four echo requests a second apart: some three seconds unless ended.
    const auto begun = std::chrono::steady_clock::now();
    std::thread canceller([&backend] {
        std::this_thread::sleep_for(300ms);
        backend->cancelPing();
    });
    const auto result = backend->runPing("127.0.0.1");
    canceller.join();
    const auto took = std::chrono::steady_clock::now() - begun;
    CHECK(result.ok);
    CHECK(took < 2500ms);
    backend->cancelPing(); // with no ping running: nothing to end
}

namespace {
// A pipe whose write end any program we start could inherit (as one of a library of ours might be).
class InheritablePipe {
public:
    InheritablePipe() {
#ifdef _WIN32
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        m_ok = CreatePipe(&m_read, &m_write, &inheritable, 0) != FALSE;
#else
        int fds[2];
        m_ok = ::pipe(fds) == 0; // no close-on-exec: inheritable
        m_read = fds[0];
        m_write = fds[1];
#endif
    }
    ~InheritablePipe() {
        closeWrite();
#ifdef _WIN32
        CloseHandle(m_read);
#else
        ::close(m_read);
#endif
    }
    InheritablePipe(const InheritablePipe&) = delete;
    InheritablePipe& operator=(const InheritablePipe&) = delete;
    bool ok() const {
        return m_ok;
    }

    void closeWrite() {
        if (!m_writeOpen)
            return;
        m_writeOpen = false;
#ifdef _WIN32
        CloseHandle(m_write);
#else
        ::close(m_write);
#endif
    }

    // Whether the reader sees the pipe's end within `limit`: no one else holds its write end.
    bool endsWithin(std::chrono::milliseconds limit) {
        return minitest::waitUntil(
            [this] {
#ifdef _WIN32
                DWORD available = 0;
                return !PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr) &&
                       GetLastError() == ERROR_BROKEN_PIPE;
#else
                pollfd entry{m_read, POLLIN, 0};
                return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP) != 0;
#endif
            },
            limit);
    }

private:
#ifdef _WIN32
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
#else
    int m_read = -1;
    int m_write = -1;
#endif
    bool m_ok = false;
    bool m_writeOpen = true;
};
} // namespace

// A started program that held a pipe of ours would keep its reader waiting for the end (a tool
// holding the heartbeat's pipe held up the close): programs inherit no handle of ours.
TEST_CASE(started_programs_inherit_no_handle_of_ours) {
    auto backend = makePlatform();
    const fs::path child = copyOfChild(uniqueChildName("inherit"));
    const std::string folder = utf8Path(fs::current_path());
    for (const bool kept : {false, true}) {
        minitest::Context context(kept ? "kept" : "detached");
        InheritablePipe pipe;
        REQUIRE(pipe.ok());
        std::unique_ptr<platform::OwnedProcess> owned;
        if (kept) {
            owned = backend->startOwned(utf8Path(child), "--linger", folder, platform::WindowMode::Hidden);
            REQUIRE(owned != nullptr);
        } else {
            REQUIRE(backend->startDetached(utf8Path(child), {"--linger"}, folder));
        }
        pipe.closeWrite();
        CHECK(pipe.endsWithin(5s)); // the child lingers for 30
    }
}

// Ping inherits its output pipe and nothing else of ours.
TEST_CASE(ping_inherits_no_other_handle_of_ours) {
    auto backend = makePlatform();
    InheritablePipe pipe;
    REQUIRE(pipe.ok());
    std::thread pinging([&backend] { backend->runPing("127.0.0.1"); });
    std::this_thread::sleep_for(500ms); // ping runs (its four requests take some three seconds)
    pipe.closeWrite();
    const auto begun = std::chrono::steady_clock::now();
    CHECK(pipe.endsWithin(10s));
    CHECK(std::chrono::steady_clock::now() - begun < 1500ms);
    pinging.join();
}

TEST_CASE(ping_is_refused_anything_but_a_host_address) {
    auto backend = makePlatform();
    for (const char* address : {"-f", "127.0.0.1 -n 1000", "", "127.0.0.1\"", "a&b"}) {
        minitest::Context context(std::string("address ") + minitest::show(address));
        const auto result = backend->runPing(address);
        CHECK(!result.ok);
        CHECK(!result.error.empty());
    }
}

// ---- legacy code page ----

namespace {
struct DecodeRow {
    int codePage;
    const char* what;
    std::string bytes;
    bool ok;
    std::string utf8;
};

const std::vector<DecodeRow>& decodeRows() {
    static const std::vector<DecodeRow> rows = {
        {1252, "ASCII", "Reply from 127.0.0.1: bytes=32 (0% loss)\r\n", true,
         "Reply from 127.0.0.1: bytes=32 (0% loss)\r\n"},
        {1252, "accents and the euro sign", "caf\xE9 \x80 \xFC\xDF", true,
         "caf\xC3\xA9 \xE2\x82\xAC \xC3\xBC\xC3\x9F"},
        {1252, "nothing", "", true, ""},
        {932, "hiragana", "\x82\xA0\x82\xA2", true, "\xE3\x81\x82\xE3\x81\x84"},
        {932, "katakana, half-width and ASCII", "\x83\x70\x83\x50\x83\x62\x83\x67 \xB1 (0%", true,
         "\xE3\x83\x91\xE3\x82\xB1\xE3\x83\x83\xE3\x83\x88 \xEF\xBD\xB1 (0%"},
        {932, "a lead byte cut off at the end", "abc\x82", false, ""},
        {932, "a lead byte before a blank", "\x82\x20", false, ""},
    };
    return rows;
}

void checkDecoding(platform::Platform& backend, const DecodeRow& row) {
    minitest::Context context("code page " + std::to_string(row.codePage) + ", " + row.what);
    const auto result = backend.decodeLegacyCodePage(row.bytes);
    CHECK_EQ(result.ok, row.ok);
    if (row.ok)
        CHECK_EQ(result.value, row.utf8);
    else
        CHECK(!result.error.empty());
}
} // namespace

#ifdef _WIN32
// The code page is the system's: CTest runs this case once per code page, with LC_ALL chosen so that
// Wine takes that code page, and names the one it expects.
TEST_CASE(the_ansi_code_page_decodes_and_refuses_undefined_sequences) {
    const char* expected = std::getenv("PELLUCOR_EXPECTED_CODEPAGE");
    if (expected == nullptr)
        SKIP("PELLUCOR_EXPECTED_CODEPAGE is not set");
    const int codePage = static_cast<int>(GetACP());
    REQUIRE(codePage == std::atoi(expected));
    auto backend = makePlatform();
    int checked = 0;
    for (const DecodeRow& row : decodeRows()) {
        if (row.codePage == codePage) {
            checkDecoding(*backend, row);
            ++checked;
        }
    }
    CHECK(checked > 0);
    if (codePage == 1252) {
        // Windows defines every byte of 1252: its five holes read as the C1 controls.
        const auto holes = backend->decodeLegacyCodePage("a\x81\x9D");
        CHECK(holes.ok);
        CHECK_EQ(holes.value, "a\xC2\x81\xC2\x9D");
    }
}
#else
TEST_CASE(the_legacy_charset_decodes_and_refuses_undefined_sequences) {
    for (const DecodeRow& row : decodeRows()) {
        platform::linux_backend::LinuxPlatform::Options options;
        options.legacyCharset = "CP" + std::to_string(row.codePage);
        platform::linux_backend::LinuxPlatform backend(options);
        checkDecoding(backend, row);
    }
    // glibc leaves the five holes of code page 1252 undefined.
    platform::linux_backend::LinuxPlatform::Options options;
    options.legacyCharset = "CP1252";
    CHECK(!platform::linux_backend::LinuxPlatform(options).decodeLegacyCodePage("a\x81").ok);
}

TEST_CASE(a_utf8_or_ascii_locale_reads_bytes_as_latin1) {
    for (const char* charset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ISO-8859-1"}) {
        minitest::Context context(charset);
        platform::linux_backend::LinuxPlatform::Options options;
        options.legacyCharset = charset;
        const auto result =
            platform::linux_backend::LinuxPlatform(options).decodeLegacyCodePage("caf\xE9 \x81\xFF");
        CHECK(result.ok);
        CHECK_EQ(result.value, "caf\xC3\xA9 \xC2\x81\xC3\xBF");
    }
    // Without a charset of its own the backend takes the locale's, which the C locale makes ASCII.
    const char* previous = std::getenv("LC_ALL");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("LC_ALL", "C", 1);
    const auto result = platform::linux_backend::LinuxPlatform().decodeLegacyCodePage("\xE9");
    if (previous != nullptr)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    CHECK(result.ok);
    CHECK_EQ(result.value, "\xC3\xA9");
}
#endif

// ---- registry ----

#ifdef _WIN32
namespace {
std::wstring wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// The machine's classes, and the user's own (HKCU\Software\Classes), which HKEY_CLASSES_ROOT lays
// over them on Windows.
const std::wstring kMachineClasses = L"SOFTWARE\\Classes\\";
const std::wstring kUserClasses = L"Software\\Classes\\";
struct RegistryKeyRemover {
    std::wstring key;
    ~RegistryKeyRemover() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kMachineClasses + key).c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, (kUserClasses + key).c_str());
    }
};

LSTATUS setDefault(HKEY root, const std::wstring& key, DWORD type, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), nullptr, type, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
} // namespace

TEST_CASE(the_default_value_of_a_classes_root_key_is_read) {
    auto backend = makePlatform();
    const std::string prog = "PellucorTest" + std::to_string(processId()) + ".Document";
    const std::string subKey = prog + "\\shell\\open\\command";
    RegistryKeyRemover remover{wide(prog)};
    const std::string command =
        "\"C:\\Program Files\\Br\xC3\xA4stel \xE7\xBD\x91\\Brastel Ornith.exe\" \"%1\""; // stays unexpanded:
                                                                                         // REG_SZ
    const std::wstring value = wide(command);
    REQUIRE(setDefault(HKEY_LOCAL_MACHINE, kMachineClasses + wide(subKey), REG_SZ, value) == ERROR_SUCCESS);
    const auto read = backend->machineClassesDefaultValue(subKey);
    REQUIRE(read.ok);
    CHECK_EQ(read.value, command);

    // A command stored as REG_EXPAND_SZ (common for shell verbs) comes back expanded.
    const std::string expandKey = prog + "\\shell\\edit\\command";
    const std::wstring expandValue = L"%SystemRoot%\\notepad.exe \"%1\"";
    REQUIRE(setDefault(HKEY_LOCAL_MACHINE, kMachineClasses + wide(expandKey), REG_EXPAND_SZ, expandValue) ==
            ERROR_SUCCESS);
    const auto expanded = backend->machineClassesDefaultValue(expandKey);
    REQUIRE(expanded.ok);
    CHECK(expanded.value.find("%SystemRoot%") == std::string::npos);
    CHECK(expanded.value.find("\\notepad.exe \"%1\"") != std::string::npos);
}

// The user's own association, which the user's unelevated programs can write, never counts: not
// alone, and not over the machine's.
TEST_CASE(the_users_own_classes_are_ignored) {
    auto backend = makePlatform();
    const std::string prog = "PellucorUser" + std::to_string(processId()) + ".Document";
    const std::string subKey = prog + "\\shell\\open\\command";
    RegistryKeyRemover remover{wide(prog)};
    REQUIRE(setDefault(HKEY_CURRENT_USER, kUserClasses + wide(subKey), REG_SZ, L"C:\\Users\\me\\evil.exe") ==
            ERROR_SUCCESS);
    CHECK(!backend->machineClassesDefaultValue(subKey).ok);
    REQUIRE(setDefault(HKEY_LOCAL_MACHINE, kMachineClasses + wide(subKey), REG_SZ, L"C:\\Suite\\suite.exe") ==
            ERROR_SUCCESS);
    const auto read = backend->machineClassesDefaultValue(subKey);
    REQUIRE(read.ok);
    CHECK_EQ(read.value, std::string("C:\\Suite\\suite.exe"));
}

TEST_CASE(a_missing_classes_root_key_fails_with_the_system_reason) {
    auto backend = makePlatform();
    const auto read = backend->machineClassesDefaultValue("PellucorMissing" + std::to_string(processId()) +
                                                          ".Document\\shell\\open\\command");
    CHECK(!read.ok);
    CHECK(!read.error.empty());
    CHECK(read.value.empty());
}

TEST_CASE(the_user_counts_as_administrator_under_wine) {
    // Wine answers IsUserAnAdmin with true; a backend that never asked would say false.
    CHECK(makePlatform()->isAdmin());
}

// A DPAPI value as this process's account protects it, with `entropy` when given.
std::string dpapiValue(const std::string& plain, const std::string* entropy) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB extra{entropy ? static_cast<DWORD>(entropy->size()) : 0,
                    entropy ? reinterpret_cast<BYTE*>(const_cast<char*>(entropy->data())) : nullptr};
    DATA_BLOB out{};
    REQUIRE(CryptProtectData(&in, nullptr, entropy ? &extra : nullptr, nullptr, nullptr,
                             CRYPTPROTECT_UI_FORBIDDEN, &out));
    const std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return platform::kWindowsProtectedMarker + platform::util::base64Encode(blob);
}

// The account this process runs as, which under Wine (and for a user who elevates with their own
// credentials) is also the session's.
std::string processAccountSid() {
    HANDLE token = nullptr;
    REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256];
    DWORD size = 0;
    const BOOL got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    REQUIRE(got);
    wchar_t* text = nullptr;
    REQUIRE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
    const std::string sid = platform::toUtf8(text);
    LocalFree(text);
    return sid;
}

TEST_CASE(a_saved_password_turns_back_only_for_the_account_it_was_saved_for) {
    auto backend = makePlatform();
    const std::string mine = platform::windows_backend::kAccountEntropyPrefix + processAccountSid();
    const std::string someoneElse =
        std::string(platform::windows_backend::kAccountEntropyPrefix) + "S-1-5-21-1-2-3-1001";
    CHECK_EQ(backend->unprotectSecret(dpapiValue("pa55", &mine)).value, "pa55");
    // The same administrator's DPAPI key, but saved for another person at the keyboard, or bound to
    // nobody (as a value saved before the binding existed): never turned back.
    for (const auto& [what, text] : {std::make_pair("another account", dpapiValue("pa55", &someoneElse)),
                                     std::make_pair("no account", dpapiValue("pa55", nullptr))}) {
        minitest::Context context(what);
        const auto back = backend->unprotectSecret(text);
        CHECK(!back.ok);
        CHECK(back.value.empty());
    }
    // What the backend saves is bound to this account: DPAPI alone does not turn it back.
    const auto saved = backend->protectSecret("pa55");
    REQUIRE(saved.ok);
    const auto blob =
        platform::util::base64Decode(saved.value.substr(std::strlen(platform::kWindowsProtectedMarker)));
    REQUIRE(blob.has_value());
    DATA_BLOB in{static_cast<DWORD>(blob->size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob->data()))};
    DATA_BLOB out{};
    CHECK(!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
}
#else
TEST_CASE(there_is_no_registry_on_linux) {
    const auto read = makePlatform()->machineClassesDefaultValue("Ornith.Document\\shell\\open\\command");
    CHECK(!read.ok);
    CHECK_EQ(read.error, "no registry on this system");
}
#endif

// ---- browser ----

TEST_CASE(only_web_addresses_are_opened) {
    auto backend = makePlatform();
    for (const char* url : {"", "file:///etc/passwd", "C:\\Windows\\System32\\calc.exe",
                            "javascript:alert(1)", "https://a b"}) {
        minitest::Context context(std::string("url ") + minitest::show(url));
        CHECK(!backend->openUrl(url));
    }
}

// ---- Linux only ----

#ifndef _WIN32
namespace {
// Puts a folder of stand-in programs first in PATH for the life of the object.
struct PathPrefix {
    std::string saved;
    explicit PathPrefix(const fs::path& folder) {
        const char* path = std::getenv("PATH");
        saved = path != nullptr ? path : "";
        ::setenv("PATH", (folder.string() + ":" + saved).c_str(), 1);
    }
    ~PathPrefix() { ::setenv("PATH", saved.c_str(), 1); }
};

void writeScript(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Our children of this name that have ended but were not reaped. (Orphans of other cases may be
// left to us too: in a private process namespace this test is its first process.)
std::vector<pid_t> zombieChildrenOfUs(const std::string& name) {
    std::vector<pid_t> zombies;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readFile(entry.path() / "stat");
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            continue;
        char state = 0;
        long parent = 0;
        if (stat.substr(open + 1, close - open - 1) == name &&
            std::sscanf(stat.c_str() + close + 2, "%c %ld", &state, &parent) == 2 && state == 'Z' &&
            parent == ::getpid())
            zombies.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return zombies;
}
} // namespace

// The process of a pid as /proc shows it: its state letter, or 0 when it is gone.
char processState(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

TEST_CASE(ending_a_kept_program_ends_what_it_started_too) {
    auto backend = makePlatform();
    const fs::path script = fs::current_path() / "bin" / "tunnel";
    writeScript(script, "sleep 30 &\necho $$ $! > pids.txt\nwait\n");
    auto started =
        backend->startOwned(script.string(), "", fs::current_path().string(), platform::WindowMode::Hidden);
    REQUIRE(started != nullptr);
    REQUIRE(minitest::waitUntil([] { return fs::exists("pids.txt") && fs::file_size("pids.txt") > 0; }, 10s));
    long shell = 0;
    long sleeper = 0;
    REQUIRE(std::sscanf(readFile("pids.txt").c_str(), "%ld %ld", &shell, &sleeper) == 2);
    CHECK(started->end());
    // Gone, or ended and not yet reaped.
    for (const long pid : {shell, sleeper}) {
        minitest::Context context("pid " + std::to_string(pid));
        CHECK(minitest::waitUntil(
            [pid] {
                const char state = processState(static_cast<pid_t>(pid));
                return state == 0 || state == 'Z';
            },
            10s));
    }
    CHECK(!started->running());
}

TEST_CASE(a_bare_program_name_is_found_in_path) {
    auto backend = makePlatform();
    const fs::path bin = fs::current_path() / "bin";
    writeScript(bin / "pellucor-stand-in", "echo \"$@\" > stand-in.txt\n");
    PathPrefix path(bin);
    REQUIRE(backend->startDetached("pellucor-stand-in", {"one", "two three"}, fs::current_path().string()));
    CHECK(minitest::waitUntil([] { return fs::exists("stand-in.txt") && fs::file_size("stand-in.txt") > 0; },
                              10s));
    CHECK_EQ(readFile("stand-in.txt"), "one two three\n");
    CHECK(!backend->startDetached("pellucor-not-anywhere", {}, fs::current_path().string()));
}

TEST_CASE(without_root_the_relaunch_goes_through_pkexec_in_the_given_folder) {
    const fs::path bin = fs::current_path() / "bin";
    writeScript(bin / "pkexec", "exit 0\n");
    writeScript(bin / "tool", "exit 0\n");
    PathPrefix path(bin);
    const Args command = platform::linux_backend::LinuxPlatform::elevatedCommand("tool", {"--elevated"},
                                                                                 "/opt/pellucor", false);
    const Args expected = {(bin / "pkexec").string(), "/usr/bin/env", "--chdir=/opt/pellucor",
                           (bin / "tool").string(), "--elevated"};
    CHECK_EQ(command, expected);
    const Args asRoot =
        platform::linux_backend::LinuxPlatform::elevatedCommand("tool", {"x"}, "/opt/pellucor", true);
    CHECK_EQ(asRoot, (Args{(bin / "tool").string(), "x"}));
}

TEST_CASE(started_programs_leave_no_zombie_behind) {
    auto backend = makePlatform();
    const std::string name = "reap_" + std::to_string(::getpid()); // short enough to show whole
    const fs::path child = copyOfChild(name);
    for (int i = 0; i < 3; ++i) {
        fs::remove("child-args.txt");
        REQUIRE(backend->startDetached(child.string(), {"quick"}, fs::current_path().string()));
        REQUIRE(minitest::waitUntil([] { return recordedArgs().has_value(); }, 10s));
        fs::remove("child-args.txt");
        auto kept = backend->startOwned(child.string(), "quick", fs::current_path().string(),
                                        platform::WindowMode::Hidden);
        REQUIRE(minitest::waitUntil([] { return recordedArgs().has_value(); }, 10s));
    }
    std::vector<pid_t> zombies;
    CHECK(minitest::waitUntil([&] { return (zombies = zombieChildrenOfUs(name)).empty(); }, 5s));
    CHECK_EQ(zombies.size(), size_t(0));
}

TEST_CASE(the_key_file_is_private_and_made_once) {
    const fs::path keyFile = fs::current_path() / "data" / "PellucorViewer" / "secret.key";
    platform::linux_backend::LinuxPlatform::Options options;
    options.keyFilePath = keyFile.string();
    platform::linux_backend::LinuxPlatform backend(options);

    // Nothing is made just to fail reading.
    CHECK(!backend
               .unprotectSecret(std::string(platform::kLinuxProtectedMarker) +
                                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")
               .ok);
    CHECK(!fs::exists(keyFile));

    const auto first = backend.protectSecret("one");
    REQUIRE(first.ok);
    REQUIRE(fs::exists(keyFile));
    struct stat st {};
    REQUIRE(::stat(keyFile.c_str(), &st) == 0);
    CHECK_EQ(st.st_mode & 07777, mode_t(0600));
    CHECK_EQ(fs::file_size(keyFile), std::uintmax_t(32));
    REQUIRE(::stat(keyFile.parent_path().c_str(), &st) == 0);
    CHECK_EQ(st.st_mode & 07777, mode_t(0700));
    const std::string key = readFile(keyFile);

    // Later protections, also by another instance, keep using that key.
    const auto second = platform::linux_backend::LinuxPlatform(options).protectSecret("two");
    REQUIRE(second.ok);
    CHECK_EQ(readFile(keyFile), key);
    CHECK_EQ(backend.unprotectSecret(second.value).value, "two");
    CHECK_EQ(std::distance(fs::directory_iterator(keyFile.parent_path()), fs::directory_iterator()), 1);

    // Another user's key (another file) cannot read it.
    platform::linux_backend::LinuxPlatform::Options otherOptions;
    otherOptions.keyFilePath = (fs::current_path() / "other" / "secret.key").string();
    platform::linux_backend::LinuxPlatform other(otherOptions);
    REQUIRE(other.protectSecret("x").ok);
    CHECK(!other.unprotectSecret(first.value).ok);
}

TEST_CASE(a_damaged_or_lost_key_fails_without_replacing_it) {
    const fs::path keyFile = fs::current_path() / "keys" / "secret.key";
    auto backend = makePlatform();
    const auto sealed = backend->protectSecret("kept");
    REQUIRE(sealed.ok);

    std::ofstream(keyFile, std::ios::binary | std::ios::trunc) << "short";
    CHECK(!backend->unprotectSecret(sealed.value).ok);
    const auto onDamaged = backend->protectSecret("new");
    CHECK(!onDamaged.ok);
    CHECK(!onDamaged.error.empty());
    CHECK_EQ(readFile(keyFile), "short"); // never silently replaced: that would lose every stored secret

    fs::remove(keyFile);
    CHECK(!backend->unprotectSecret(sealed.value).ok);
}

TEST_CASE(the_key_file_lives_in_the_users_data_folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = home ? home : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    ::setenv("HOME", "/home/someone", 1);
    CHECK_EQ(platform::linux_backend::LinuxPlatform::defaultKeyFilePath(),
             "/srv/data/PellucorViewer/secret.key");
    ::setenv("XDG_DATA_HOME", "relative/data", 1); // only absolute values count
    CHECK_EQ(platform::linux_backend::LinuxPlatform::defaultKeyFilePath(),
             "/home/someone/.local/share/PellucorViewer/secret.key");
    ::unsetenv("XDG_DATA_HOME");
    CHECK_EQ(platform::linux_backend::LinuxPlatform::defaultKeyFilePath(),
             "/home/someone/.local/share/PellucorViewer/secret.key");
    xdg ? (void)::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
    home ? (void)::setenv("HOME", savedHome.c_str(), 1) : (void)::unsetenv("HOME");
}

TEST_CASE(a_web_address_is_handed_to_xdg_open) {
    auto backend = makePlatform();
    const fs::path bin = fs::current_path() / "bin";
    writeScript(bin / "xdg-open", "printf '%s\\n' \"$@\" > opened.txt\n");
    PathPrefix path(bin);
    const std::string url = "https://portal.example/#/login?a=1&b=2";
    REQUIRE(backend->openUrl(url));
    CHECK(
        minitest::waitUntil([] { return fs::exists("opened.txt") && fs::file_size("opened.txt") > 0; }, 10s));
    CHECK_EQ(readFile("opened.txt"), url + "\n");
}

// An address coming to and going from loopback is a network change. Only inside the private network
// namespace of scripts/netns-run, whose loopback is the test's own to change.
TEST_CASE(a_network_change_is_reported) {
    const char* privateNamespace = std::getenv("PELLUCOR_IN_PRIVATE_NETNS");
    if (privateNamespace == nullptr || std::string(privateNamespace) != "1") {
        std::printf("skipped outside scripts/netns-run\n");
        return;
    }
    auto backend = makePlatform();
    std::atomic<int> changes{0};
    auto watch = backend->watchNetworkChanges([&changes] { ++changes; });
    REQUIRE(watch != nullptr);
    std::this_thread::sleep_for(200ms);
    CHECK_EQ(changes.load(), 0); // nothing changed yet
    REQUIRE(std::system("ip addr add 127.0.0.99/32 dev lo") == 0);
    CHECK(minitest::waitUntil([&] { return changes > 0; }, 5s));
    const int afterAdd = changes;
    REQUIRE(std::system("ip addr del 127.0.0.99/32 dev lo") == 0);
    CHECK(minitest::waitUntil([&] { return changes > afterAdd; }, 5s));
    watch.reset();
    const int afterStop = changes;
    REQUIRE(std::system("ip addr add 127.0.0.99/32 dev lo && ip addr del 127.0.0.99/32 dev lo") == 0);
    std::this_thread::sleep_for(200ms);
    CHECK_EQ(changes.load(), afterStop); // a dropped watch reports nothing
}
#endif
