// A stand-in program that the platform tests start: it writes the arguments it received to
// "child-args.txt" in its working folder (one per line, written to a temporary file and renamed, so
// the test never reads half of it) and, given "--linger", stays alive for a while to be found and
// ended; given "--environment", it also writes its environment to "child-environment.txt", one
// "NAME=value" per line. It ends by itself after 30 seconds, so a failed test leaves nothing behind
// for long.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>
#else
extern char** environ;
#endif

namespace {
std::string environmentText() {
    std::string text;
#ifdef _WIN32
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; block != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1)
        text += platform::toUtf8(entry) + "\n";
    if (block != nullptr)
        FreeEnvironmentStringsW(block);
#else
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        text += std::string(*entry) + "\n";
#endif
    return text;
}

int runChild(const std::vector<std::string>& args) {
    bool linger = false;
    std::string text;
    for (const std::string& arg : args) {
        text += arg + "\n";
        linger = linger || arg == "--linger";
        if (arg == "--environment") {
            const std::string environment = environmentText();
            if (std::FILE* out = std::fopen("child-environment.txt", "wb")) {
                std::fwrite(environment.data(), 1, environment.size(), out);
                std::fclose(out);
            }
        }
    }
    if (std::FILE* out = std::fopen("child-args.txt.tmp", "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        std::remove("child-args.txt");
        std::rename("child-args.txt.tmp", "child-args.txt");
    }
    if (linger)
        std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}
} // namespace

#ifdef _WIN32
// Wide arguments, so that text outside the ANSI code page arrives intact.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(platform::toUtf8(argv[i]));
    return runChild(args);
}
#else
int main(int argc, char** argv) {
    return runChild(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
