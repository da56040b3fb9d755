// Run by the MSI package before it changes anything: asks a running copy of the program installed in
// the folder it is given to close, as its close button would (taskkill.exe without /F sends the
// window WM_CLOSE, and the program signs out: the tunnel it started stops, the credential files it
// wrote go), and waits up to a minute, the longest such a sign-out takes, for it to end. A copy keeps
// its executable open as a running image, which Windows will not open for writing.
// Usage: close_running_copy.exe FOLDER. Exit code 0: no copy runs (any more); 2: one still runs, and
// the package stops before changing anything.
//
// close_running_copy.exe --remove-left-credentials FOLDER, run by the uninstall: deletes the
// credential files a copy that ended without signing out left, as it listed them in
// Parameter\credentials.lst (UTF-16LE, CR LF), and the list. As the NSIS uninstaller does, only
// files with a credential file's extension (crt, key, ovpn) in a folder named "config", named by a
// drive path without "..", are deleted, whatever else the list might hold. Exit code 0.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

bool programRuns(const std::wstring& executable) {
    const HANDLE file = CreateFileW(executable.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

void askToClose() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring taskkill = std::wstring(system) + L"\\taskkill.exe";
    std::wstring command = L"\"" + taskkill + L"\" /IM PellucorViewer.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(taskkill.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool endsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && _wcsicmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// A path the program itself wrote there: "X:\...\config\<name>.crt|.key|.ovpn", with no "..".
bool isLeftCredentialFile(const std::wstring& path) {
    if (path.size() < 4 || path[1] != L':' || path[2] != L'\\' || path.find(L"..") != std::wstring::npos)
        return false;
    const size_t name = path.find_last_of(L'\\');
    const size_t folder = path.find_last_of(L'\\', name - 1);
    if (folder == std::wstring::npos ||
        _wcsicmp(path.substr(folder + 1, name - folder - 1).c_str(), L"config") != 0)
        return false;
    return endsWith(path, L".crt") || endsWith(path, L".key") || endsWith(path, L".ovpn");
}

void removeLeftCredentials(const std::wstring& folder) {
    const std::wstring list = folder + L"\\Parameter\\credentials.lst";
    std::ifstream file(list.c_str(), std::ios::binary);
    if (!file)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (isLeftCredentialFile(line))
            DeleteFileW(line.c_str());
        start = end + 1;
    }
    DeleteFileW(list.c_str());
}

std::wstring withoutClosingDot(std::wstring folder) {
    // "[INSTALLDIR]." keeps the folder's closing backslash from quoting the quotation mark.
    if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, L"\\.") == 0)
        folder.resize(folder.size() - 2);
    return folder;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--remove-left-credentials") {
        removeLeftCredentials(withoutClosingDot(argv[2]));
        return 0;
    }
    if (argc != 2)
        return 1;
    const std::wstring folder = withoutClosingDot(argv[1]);
    const std::wstring executable = folder + L"\\PellucorViewer.exe";
    if (!programRuns(executable))
        return 0;
    askToClose();
    for (int waited = 0; waited < 120; ++waited) {
        if (!programRuns(executable))
            return 0;
        Sleep(500);
    }
    return 2;
}
