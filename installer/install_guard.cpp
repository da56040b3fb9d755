// The installer's and the uninstaller's helper for what NSIS cannot do through the Windows API:
//
//   install-guard protect FOLDER
//       Refuses (exit 3) a folder that exists and belongs, or holds anything that belongs, to
//       someone other than SYSTEM, Administrators or TrustedInstaller: its owner could change it
//       whatever its access list says. Otherwise gives the folder (creating it if need be) the
//       access list of an installed program: owned by Administrators, full control for SYSTEM and
//       Administrators, read and execute for Users, nothing inherited from the folder above; what
//       it holds inherits that. Exit 0, or 1 when the system refuses.
//   install-guard close PROGRAM SECONDS
//       Finds the running copies of PROGRAM by their executable file (not by name), asks those in
//       this session to close as their close button would (WM_CLOSE to their windows), and waits
//       up to SECONDS for them to end. Exit 0 when none runs and the file can be replaced; 2 when a
//       copy still runs (one line per copy, with its session, on standard output); 4 when no copy
//       runs but another program holds the file open (named where the system can tell).
//   install-guard remove-left-credentials FOLDER
//       Deletes the credential files that a copy of the program installed in FOLDER left when it
//       ended without signing out, as listed in FOLDER\Parameter\credentials.lst, and the list
//       (left_credentials.h). Exit 0, or 1 when the list stays.
//
// A FOLDER may end in "\." (or "\"): the MSI's "[INSTALLDIR]." keeps the folder's closing
// backslash from quoting the quotation mark after it.
//
// Under Wine every file belongs to the prefix's one user, which stands for the administrators
// there (as in the program's own check).
#include "guard_output.h"
#include "left_credentials.h"
#include "windows_file_trust.h"

#include <windows.h>

#include <aclapi.h>
#include <restartmanager.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kInstalledFolderSddl =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The owner of `path` when it is not an administrator's; empty when it is.
std::wstring foreignOwner(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return L"(unreadable)";
    const std::wstring who = platform::windows_backend::isTrustedAccount(owner)
                                 ? std::wstring()
                                 : platform::windows_backend::sidText(owner);
    LocalFree(descriptor);
    return who;
}

// The first entry at or below `path` whose owner is not an administrator, with that owner.
bool findForeignOwner(const std::wstring& path, std::wstring* where, std::wstring* who) {
    const std::wstring owner = foreignOwner(path);
    if (!owner.empty()) {
        *where = path;
        *who = owner;
        return true;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool hit = false;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // A link is judged itself, never followed: what it leads to is no part of the folder.
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        const std::wstring child = path + L"\\" + name;
        if (folder) {
            hit = findForeignOwner(child, where, who);
        } else if (const std::wstring childOwner = foreignOwner(child); !childOwner.empty()) {
            *where = child;
            *who = childOwner;
            hit = true;
        }
    } while (!hit && FindNextFileW(search, &found));
    FindClose(search);
    return hit;
}

int protect(const std::wstring& folder) {
    std::wstring where;
    std::wstring who;
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES &&
        findForeignOwner(folder, &where, &who)) {
        say(where + L" belongs to " + who);
        return 3;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstalledFolderSddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return 1;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (!CreateDirectoryW(folder.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS) {
        say(L"cannot create " + folder);
        LocalFree(descriptor);
        return 1;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD set = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                                PROTECTED_DACL_SECURITY_INFORMATION,
                                            owner, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    if (set != ERROR_SUCCESS) {
        say(L"cannot set the access list of " + folder + L": error " + std::to_wstring(set));
        return 1;
    }
    return 0;
}

// Identifies a file whatever path names it (a drive letter or another, a short name).
struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool valid = false;
    bool operator==(const FileId& other) const {
        return valid && other.valid && volume == other.volume && high == other.high && low == other.low;
    }
};

FileId fileId(const std::wstring& path) {
    FileId id;
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information)) {
        id.volume = information.dwVolumeSerialNumber;
        id.high = information.nFileIndexHigh;
        id.low = information.nFileIndexLow;
        id.valid = true;
    }
    CloseHandle(file);
    return id;
}

struct Copy {
    DWORD processId;
    DWORD session;
};

// The processes whose executable is `program`.
std::vector<Copy> runningCopies(const std::wstring& program) {
    std::vector<Copy> copies;
    const FileId wanted = fileId(program);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return copies;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId())
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr)
            continue;
        wchar_t image[32768];
        DWORD length = 32768;
        const bool named = QueryFullProcessImageNameW(process, 0, image, &length) != FALSE;
        CloseHandle(process);
        if (!named)
            continue;
        const std::wstring path(image, length);
        if (_wcsicmp(path.c_str(), program.c_str()) == 0 || fileId(path) == wanted) {
            DWORD session = 0;
            ProcessIdToSessionId(entry.th32ProcessID, &session);
            copies.push_back({entry.th32ProcessID, session});
        }
    }
    CloseHandle(snapshot);
    return copies;
}

BOOL CALLBACK closeWindowsOf(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId) && GetWindow(window, GW_OWNER) == nullptr)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// The programs that hold `path` open, as the Restart Manager names them; empty when it cannot tell.
std::wstring holdersOf(const std::wstring& path) {
    DWORD session = 0;
    wchar_t key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS)
        return {};
    std::wstring names;
    const wchar_t* files[] = {path.c_str()};
    UINT needed = 0;
    UINT count = 0;
    DWORD reasons = 0;
    std::vector<RM_PROCESS_INFO> found;
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
        RmGetList(session, &needed, &count, nullptr, &reasons) == ERROR_MORE_DATA && needed > 0) {
        found.resize(needed);
        count = needed;
        if (RmGetList(session, &needed, &count, found.data(), &reasons) == ERROR_SUCCESS) {
            for (UINT i = 0; i < count; ++i)
                names += (names.empty() ? L"" : L", ") + std::wstring(found[i].strAppName) + L" (process " +
                         std::to_wstring(found[i].Process.dwProcessId) + L")";
        }
    }
    RmEndSession(session);
    return names;
}

int close(const std::wstring& program, DWORD seconds) {
    DWORD ownSession = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &ownSession);
    std::vector<Copy> copies = runningCopies(program);
    for (const Copy& copy : copies) {
        if (copy.session == ownSession)
            EnumWindows(closeWindowsOf, static_cast<LPARAM>(copy.processId));
    }
    const ULONGLONG until = GetTickCount64() + 1000ULL * seconds;
    while (!copies.empty() && GetTickCount64() < until) {
        Sleep(250);
        copies = runningCopies(program);
    }
    for (const Copy& copy : copies)
        say(program + L" still runs as process " + std::to_wstring(copy.processId) + L" in session " +
            std::to_wstring(copy.session) + (copy.session == ownSession ? L"" : L" (another user's)"));
    if (!copies.empty())
        return 2;
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    // Replacing the file needs it open for writing, which any handle without write sharing blocks.
    HANDLE file = CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    const DWORD error = GetLastError();
    const std::wstring holders = holdersOf(program);
    say(program + L" is held open by " + (holders.empty() ? L"another program" : holders) + L" (error " +
        std::to_wstring(error) + L")");
    return 4;
}

std::wstring folderArgument(std::wstring folder) {
    if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, L"\\.") == 0)
        folder.resize(folder.size() - 2);
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"protect") == 0)
        return protect(folderArgument(argv[2]));
    if (argc == 4 && std::wcscmp(argv[1], L"close") == 0)
        return close(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"remove-left-credentials") == 0)
        return left_credentials::removeFrom(folderArgument(argv[2]));
    std::fputs(
        "usage: install-guard protect FOLDER | close PROGRAM SECONDS | remove-left-credentials FOLDER\n",
        stderr);
    return 64;
}
