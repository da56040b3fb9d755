// A stand-in program that the platform tests start: it writes the arguments it received to
// "child-args.txt" in its working folder (one per line, written to a temporary file and renamed, so
// the test never reads half of it) and, given "--linger", stays alive for a while to be found and
// ended. It ends by itself after 30 seconds, so a failed test leaves nothing behind for long.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "wide_text.h"
#endif

namespace {
int runChild(const std::vector<std::string>& args) {
    bool linger = false;
    std::string text;
    for (const std::string& arg : args) {
        text += arg + "\n";
        linger = linger || arg == "--linger";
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
