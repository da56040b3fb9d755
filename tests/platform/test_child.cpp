// A stand-in program that the platform tests start: it writes the arguments it received to
// "child-args.txt" in its working folder (one per line, written to a temporary file and renamed, so
// the test never reads half of it) and, given "--linger", stays alive for a while to be found and
// ended; given "--environment", it also writes its environment to "child-environment.txt", one
// "NAME=value" per line; given "--rights" (Windows), whether it has administrator rights and its
// integrity level to "child-rights.txt" ("administrator=<0|1> integrity=<SID>"). It ends by itself after 30
// seconds, so a failed test leaves nothing behind for long.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

#include <sddl.h>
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

#ifdef _WIN32
std::string rightsText() {
    BOOL administrator = FALSE;
    PSID administrators = nullptr;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                 0, &administrators)) {
        CheckTokenMembership(nullptr, administrators, &administrator);
        FreeSid(administrators);
    }
    std::string integrity = "unknown";
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        unsigned char buffer[256];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
            wchar_t* sid = nullptr;
            if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid, &sid)) {
                integrity = platform::toUtf8(sid);
                LocalFree(sid);
            }
        }
        CloseHandle(token);
    }
    return "administrator=" + std::to_string(administrator ? 1 : 0) + " integrity=" + integrity + "\n";
}
#endif

int runChild(const std::vector<std::string>& args) {
    bool linger = false;
    std::string text;
    for (const std::string& arg : args) {
        text += arg + "\n";
        linger = linger || arg == "--linger";
#ifdef _WIN32
        if (arg == "--rights") {
            const std::string rights = rightsText();
            if (std::FILE* out = std::fopen("child-rights.txt", "wb")) {
                std::fwrite(rights.data(), 1, rights.size(), out);
                std::fclose(out);
            }
        }
#endif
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
