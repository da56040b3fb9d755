/*
 * Runs the test cases that Registrar objects add to a shared list before main starts. For each
 * selected case, run makes a fresh working folder, calls the function, turns what it throws into a
 * result and cleans up. Failed checks reach fail, which raises a counter that run resets before
 * each case and reads after it. Context objects keep a stack of notes that fail prints under each
 * failure.
 */
#include "mini_test.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace minitest {
namespace {
struct Case {
    // Only the pointer is stored, so the text must outlive the run, as a string literal does.
    const char* name;
    Function function;
};

// Built on first use, because registrars in other source files may run before a namespace-level
// vector here would be constructed.
std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}
std::vector<std::string>& contextStack() {
    static std::vector<std::string> stack;
    return stack;
}
int& failuresInCase() {
    static int count = 0;
    return count;
}

fs::path makeCaseFolder(const char* name) {
    static unsigned counter = 0;
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
    const fs::path folder = fs::temp_directory_path() / ("pellucor-platform-" + std::to_string(pid) + "-" +
                                                         std::to_string(++counter) + "-" + name);
    // A process that ended early may have left a folder behind, and the system can reuse its
    // process id.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}
} // namespace

Registrar::Registrar(const char* name, Function function) {
    cases().push_back({name, function});
}

Context::Context(std::string text) {
    contextStack().push_back(std::move(text));
}
Context::~Context() {
    contextStack().pop_back();
}

// Counts and prints, then returns: the case goes on unless the caller throws.
void fail(const char* file, int line, const std::string& what) {
    ++failuresInCase();
    std::cout << "  " << file << ":" << line << ": " << what << "\n";
    for (const std::string& context : contextStack())
        std::cout << "    while: " << context << "\n";
    std::cout.flush();
}

std::string show(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        // Where char is signed, byte 0xE9 would be negative and print as FFFFFFE9. As unsigned it
        // gives \xE9.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
// Without this overload a string literal would convert to bool and show as true.
std::string show(const char* value) {
    return show(std::string(value));
}
std::string show(bool value) {
    return value ? "true" : "false";
}
std::string show(const std::vector<std::string>& value) {
    std::string out = "[";
    for (size_t i = 0; i < value.size(); ++i)
        out += (i ? ", " : "") + show(value[i]);
    return out + "]";
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Tested before the deadline, so a limit of zero still checks once.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string executableFolder() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return fs::path(buffer).parent_path().u8string();
#else
    return fs::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

int run(int argc, char** argv) {
    std::vector<std::string> filters(argv + 1, argv + argc);
    // Kept so that each case's folder can be left before it is deleted, as Windows refuses to
    // remove a current folder.
    const fs::path startFolder = fs::current_path();
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Case& c : cases()) {
        bool selected = filters.empty();
        // One matching filter is enough, anywhere in the name: "removed" picks
        // a_lower_case_name_is_removed_on_windows.
        for (const std::string& filter : filters)
            selected = selected || std::string(c.name).find(filter) != std::string::npos;
        if (!selected)
            continue;
        std::cout << "[ RUN  ] " << c.name << std::endl;
        failuresInCase() = 0;
        const fs::path folder = makeCaseFolder(c.name);
        fs::current_path(folder);
        bool skip = false;
        // Abort adds no failure itself, so whoever throws it must have called fail first.
        try {
            c.function();
        } catch (const Abort&) {
        } catch (const Skipped& s) {
            skip = true;
            std::cout << "  skipped: " << s.why << "\n";
        } catch (const std::exception& e) {
            // Unwinding has already popped the case's local contexts, so this report has no
            // "while" lines from them.
            fail(__FILE__, __LINE__, std::string("unexpected exception: ") + e.what());
        } catch (...) {
            fail(__FILE__, __LINE__, "unexpected exception");
        }
        contextStack().clear();
        fs::current_path(startFolder);
        std::error_code ignored;
        // The error_code form keeps a file still in use from ending the whole run.
        fs::remove_all(folder, ignored);
        // Failures come first: a case that fails a check and then skips counts as failed.
        if (failuresInCase() > 0) {
            ++failed;
            std::cout << "[ FAIL ] " << c.name << std::endl;
        } else if (skip) {
            ++skipped;
            std::cout << "[ SKIP ] " << c.name << std::endl;
        } else {
            ++passed;
            std::cout << "[   OK ] " << c.name << std::endl;
        }
    }
    if (skipped > 0)
        std::cout << skipped << " skipped" << std::endl;
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    // A filter that matches nothing gives 1, so a mistyped name cannot look like success, while a
    // run of skips alone gives 0.
    return failed == 0 && passed + skipped > 0 ? 0 : 1;
}

} // namespace minitest

int main(int argc, char** argv) {
    return minitest::run(argc, argv);
}
