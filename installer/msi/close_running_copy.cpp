// Run by the MSI package before it changes anything: asks a running copy of the program installed in
// the folder it is given to close, as its close button would (taskkill.exe without /F sends the
// window WM_CLOSE, and the program signs out: the tunnel it started stops, the credential files it
// wrote go), and waits up to a minute, the longest such a sign-out takes, for it to end. A copy keeps
// its executable open as a running image, which Windows will not open for writing.
// Usage: close_running_copy.exe FOLDER. Exit code 0: no copy runs (any more); 2: one still runs, and
// the package stops before changing anything.

#include <windows.h>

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

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 1;
    std::wstring folder = argv[1];
    // "[INSTALLDIR]." keeps the folder's closing backslash from quoting the quotation mark.
    if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, L"\\.") == 0)
        folder.resize(folder.size() - 2);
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
