// Windows stand-ins for the tools PellucorViewer starts, for the end-to-end tests of the Windows
// build under Wine. They behave as the shell stand-ins beside this folder do on Linux; one source,
// built once per program (STANDIN_MANAGER_TOOL, STANDIN_LINGERING_TOOL, STANDIN_VNC_VIEWER or
// STANDIN_UNCLOSABLE). OpenVPN has none: the tests run the real OpenVPN for Windows
// (scripts/windows-openvpn).
//
// RORuzadiz.exe     appends "argc=<n> argv=[<arg>]... cwd=<folder> para=<hex of Para.dat>|missing"
//                   to RORuzadiz.calls in its own folder.
// lingering_tool.exe  half a second of start-up work, the same record, then stays until it is
//                   ended, as the real manager tool does while the user works in it: whatever it
//                   inherited from the program stays open.
// vncviewer.exe     appends "argc=<n> argv=[<arg>]... cwd=<folder>" to vncviewer.calls.
// unclosable.exe    a console program with no window to close: appends its arguments to the file
//                   its first argument names once it runs, then stays until it is ended.
// file_holder.exe   opens the file its first argument names for reading (others may read it, not
//                   write it), writes the file its second argument names, then stays until ended.
// environment_tool.exe  the manager tool's record, and its whole environment, one "NAME=value"
//                   per line, in environment.txt in its own folder.
// set_access.exe    gives the file or folder its first argument names the access list (SDDL) of
//                   its second, through the Windows API, as an administrator or the installer would.
// name_squatter.exe takes the names of the program's one running copy first (Local\ mutex and
//                   event, open to everyone), as any program of the session could, writes the file
//                   its first argument names, then stays until it is ended.
#include "wide_text.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring currentFolder() {
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

std::string readAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// One write per record, so that a reader never sees half of one.
void appendRecord(const std::wstring& path, const std::string& line) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::app);
    out << line << std::flush;
}

std::string argumentsRecord(int argc, wchar_t** argv) {
    std::string record = "argc=" + std::to_string(argc - 1) + " argv=";
    for (int i = 1; i < argc; ++i)
        record += "[" + platform::toUtf8(argv[i]) + "]";
    return record + " cwd=" + platform::toUtf8(currentFolder());
}

[[maybe_unused]] void recordManagerToolCall(int argc, wchar_t** argv) {
    const std::wstring folder = ownFolder();
    std::string para = "missing";
    if (GetFileAttributesW((folder + L"\\Para.dat").c_str()) != INVALID_FILE_ATTRIBUTES) {
        para.clear();
        char hex[3];
        for (unsigned char byte : readAll(folder + L"\\Para.dat")) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            para += hex;
        }
    }
    appendRecord(folder + L"\\RORuzadiz.calls", argumentsRecord(argc, argv) + " para=" + para + "\n");
}

[[maybe_unused]] int managerTool(int argc, wchar_t** argv) {
    recordManagerToolCall(argc, argv);
    return 0;
}

// Half a second of work, as a real tool's start-up (its window, its project files) takes.
[[maybe_unused]] void startUp() {
    const ULONGLONG until = GetTickCount64() + 500;
    volatile unsigned long spins = 0;
    while (GetTickCount64() < until)
        spins = spins + 1;
}

[[maybe_unused]] int lingeringTool(int argc, wchar_t** argv) {
    startUp();
    recordManagerToolCall(argc, argv);
    for (;;)
        Sleep(INFINITE);
}

[[maybe_unused]] int vncViewer(int argc, wchar_t** argv) {
    appendRecord(ownFolder() + L"\\vncviewer.calls", argumentsRecord(argc, argv) + "\n");
    return 0;
}

[[maybe_unused]] int unclosable(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    appendRecord(argv[1], argumentsRecord(argc, argv) + "\n");
    for (;;)
        Sleep(INFINITE);
}

[[maybe_unused]] int fileHolder(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    appendRecord(argv[2], "holding\n");
    for (;;)
        Sleep(INFINITE);
}

[[maybe_unused]] int environmentTool(int argc, wchar_t** argv) {
    std::string text;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; block != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1)
        text += platform::toUtf8(entry) + "\n";
    if (block != nullptr)
        FreeEnvironmentStringsW(block);
    appendRecord(ownFolder() + L"\\environment.txt", text);
    recordManagerToolCall(argc, argv);
    return 0;
}

[[maybe_unused]] int setAccess(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(argv[2], SDDL_REVISION_1, &descriptor, nullptr))
        return 1;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD set = SetNamedSecurityInfoW(argv[1], SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return set == ERROR_SUCCESS ? 0 : 1;
}

[[maybe_unused]] int nameSquatter(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\PellucorViewer.Instance");
    HANDLE raise = CreateEventW(nullptr, FALSE, FALSE, L"Local\\PellucorViewer.Raise");
    if (mutex == nullptr || raise == nullptr)
        return 1;
    appendRecord(argv[1], "squatting\n");
    for (;;)
        Sleep(INFINITE);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
#if defined(STANDIN_MANAGER_TOOL)
    return managerTool(argc, argv);
#elif defined(STANDIN_LINGERING_TOOL)
    return lingeringTool(argc, argv);
#elif defined(STANDIN_VNC_VIEWER)
    return vncViewer(argc, argv);
#elif defined(STANDIN_UNCLOSABLE)
    return unclosable(argc, argv);
#elif defined(STANDIN_FILE_HOLDER)
    return fileHolder(argc, argv);
#elif defined(STANDIN_ENVIRONMENT_TOOL)
    return environmentTool(argc, argv);
#elif defined(STANDIN_SET_ACCESS)
    return setAccess(argc, argv);
#elif defined(STANDIN_NAME_SQUATTER)
    return nameSquatter(argc, argv);
#else
#error "define which program this stand-in is"
#endif
}
