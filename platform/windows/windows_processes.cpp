#include "windows_processes.h"

#include "platform_util.h"
#include "start_failure.h"
#include "wide_text.h"
#include "windows_child_environment.h"
#include "windows_system.h"

#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include <functional>
#include <utility>

namespace platform::windows_backend {
namespace {

// The one started process and the job it runs in. Closing the job ends what is left in it.
class WindowsOwnedProcess final : public OwnedProcess {
public:
    WindowsOwnedProcess(HANDLE process, HANDLE job) : m_process(process), m_job(job) {}
    ~WindowsOwnedProcess() override {
        // Waits for a call of `ended` under way; none comes after.
        if (m_wait != nullptr)
            UnregisterWaitEx(m_wait, INVALID_HANDLE_VALUE);
        end();
    }
    WindowsOwnedProcess(const WindowsOwnedProcess&) = delete;
    WindowsOwnedProcess& operator=(const WindowsOwnedProcess&) = delete;

    bool running() override { return WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT; }

    bool end() override {
        if (m_job.valid() && TerminateJobObject(m_job.get(), 1))
            return true;
        // Without a job (the system would not nest one), the program alone can be ended.
        return TerminateProcess(m_process.get(), 1) || !running();
    }

    // A wait of the system's thread pool on the process handle calls it.
    void onEnded(std::function<void()> ended) override {
        if (!running()) {
            ended();
            return;
        }
        m_ended = std::move(ended);
        if (!RegisterWaitForSingleObject(&m_wait, m_process.get(), &WindowsOwnedProcess::processEnded, this,
                                         INFINITE, WT_EXECUTEONLYONCE))
            m_wait = nullptr;
    }

private:
    static void CALLBACK processEnded(void* self, BOOLEAN) {
        static_cast<WindowsOwnedProcess*>(self)->m_ended();
    }

    Handle m_process;
    Handle m_job;
    std::function<void()> m_ended;
    HANDLE m_wait = nullptr;
};

// A job whose processes all end when its last handle is closed.
HANDLE makeKillOnCloseJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

STARTUPINFOW startupInfo(WORD show) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    return startup;
}

// CreateProcessW without inheriting any handle, in `folder`, with the system's own environment when
// this program runs elevated (the user's, inherited, otherwise). `flags` and `show` as
// CreateProcessW and STARTUPINFO take them.
bool createProcess(const std::wstring& program, std::wstring commandLine, const std::wstring& folder,
                   DWORD flags, WORD show, PROCESS_INFORMATION* process) {
    STARTUPINFOW startup = startupInfo(show);
    std::wstring environment;
    if (IsUserAnAdmin()) {
        environment = systemEnvironmentBlock();
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                          environment.empty() ? nullptr : environment.data(),
                          folder.empty() ? nullptr : folder.c_str(), &startup, process) != FALSE;
}

// Leaves the system's reason for a failed start in lastStartFailure.
void failWith(DWORD code) {
    setLastStartFailure({static_cast<long>(code), systemMessage(code)});
}

// The token of the desktop's shell (Explorer): the user signed in to this desktop, without
// administrator rights, also when this program was elevated with another account's credentials.
// Null when there is no shell.
HANDLE shellUserToken() {
    const HWND shell = GetShellWindow();
    DWORD processId = 0;
    if (shell == nullptr || GetWindowThreadProcessId(shell, &processId) == 0 || processId == 0)
        return nullptr;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process.valid() || !OpenProcessToken(process.get(), TOKEN_DUPLICATE, &token))
        return nullptr;
    Handle shellToken(token);
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(shellToken.get(),
                          TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                              TOKEN_ADJUST_SESSIONID,
                          nullptr, SecurityImpersonation, TokenPrimary, &primary))
        return nullptr;
    return primary;
}

// Without a shell: this program's own token with the administrator rights taken away (the
// Administrators group for denying only, no privilege, medium integrity).
HANDLE tokenWithoutAdministratorRights() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(),
                          TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT, &own))
        return nullptr;
    Handle ownToken(own);
    PSID administrators = nullptr;
    PSID medium = nullptr;
    HANDLE restricted = nullptr;
    if (ConvertStringSidToSidW(L"S-1-5-32-544", &administrators) &&
        ConvertStringSidToSidW(L"S-1-16-8192", &medium)) {
        SID_AND_ATTRIBUTES denied{administrators, 0};
        if (CreateRestrictedToken(ownToken.get(), DISABLE_MAX_PRIVILEGE, 1, &denied, 0, nullptr, 0, nullptr,
                                  &restricted)) {
            TOKEN_MANDATORY_LABEL label{{medium, SE_GROUP_INTEGRITY}};
            if (!SetTokenInformation(restricted, TokenIntegrityLevel, &label,
                                     static_cast<DWORD>(sizeof label + GetLengthSid(medium)))) {
                CloseHandle(restricted);
                restricted = nullptr;
            }
        }
    }
    LocalFree(administrators);
    LocalFree(medium);
    return restricted;
}

// Starts a program as the signed-in user when this program runs elevated: with the shell's token,
// else with our own stripped of its administrator rights; never with them. Not elevated, a plain
// start is already the user's.
bool createUserProcess(const std::wstring& program, std::wstring commandLine, const std::wstring& folder,
                       PROCESS_INFORMATION* process) {
    if (!IsUserAnAdmin())
        return createProcess(program, std::move(commandLine), folder, 0, SW_SHOWNORMAL, process);
    STARTUPINFOW startup = startupInfo(SW_SHOWNORMAL);
    const wchar_t* workingFolder = folder.empty() ? nullptr : folder.c_str();
    Handle shellToken(shellUserToken());
    if (shellToken.valid()) {
        std::wstring environment = userEnvironmentBlock(shellToken.get());
        if (CreateProcessWithTokenW(shellToken.get(), 0, program.c_str(), commandLine.data(),
                                    CREATE_UNICODE_ENVIRONMENT, environment.data(), workingFolder, &startup,
                                    process))
            return true;
    }
    Handle ownToken(tokenWithoutAdministratorRights());
    if (!ownToken.valid())
        return false;
    std::wstring environment = userEnvironmentBlock(ownToken.get());
    return CreateProcessAsUserW(ownToken.get(), program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                CREATE_UNICODE_ENVIRONMENT, environment.data(), workingFolder, &startup,
                                process) != FALSE;
}

} // namespace

// Started suspended, so that it is inside its job before it can start anything of its own.
std::unique_ptr<OwnedProcess> startOwnedProcess(const std::string& program, const std::string& parameters,
                                                const std::string& workingFolder, WindowMode mode) {
    bool programOk = false;
    bool parametersOk = false;
    bool folderOk = false;
    const std::wstring file = toWide(program, &programOk);
    const std::wstring arguments = toWide(parameters, &parametersOk);
    const std::wstring folder = toWide(workingFolder, &folderOk);
    if (!programOk || !parametersOk || !folderOk || file.empty()) {
        failWith(file.empty() && programOk ? ERROR_FILE_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION);
        return nullptr;
    }
    std::wstring commandLine = toWide(util::joinCommandLine({program}));
    if (!arguments.empty())
        commandLine += L" " + arguments;
    const bool hidden = mode == WindowMode::Hidden;
    PROCESS_INFORMATION process{};
    if (!createProcess(file, commandLine, folder,
                       CREATE_SUSPENDED | (hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE),
                       hidden ? SW_HIDE : SW_SHOWNORMAL, &process)) {
        failWith(GetLastError());
        return nullptr;
    }
    clearLastStartFailure();
    Handle thread(process.hThread);
    Handle job(makeKillOnCloseJob());
    if (job.valid() && !AssignProcessToJobObject(job.get(), process.hProcess))
        job.reset();
    ResumeThread(thread.get());
    return std::make_unique<WindowsOwnedProcess>(process.hProcess, job.release());
}

bool startDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder) {
    bool programOk = false;
    bool folderOk = false;
    const std::wstring file = toWide(program, &programOk);
    const std::wstring folder = toWide(workingFolder, &folderOk);
    if (!programOk || !folderOk || file.empty()) {
        failWith(file.empty() && programOk ? ERROR_FILE_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    bool argumentsOk = false;
    const std::wstring commandLine = toWide(util::joinCommandLine(all), &argumentsOk);
    PROCESS_INFORMATION process{};
    if (!argumentsOk) {
        failWith(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    if (!createUserProcess(file, commandLine, folder, &process)) {
        failWith(GetLastError());
        return false;
    }
    clearLastStartFailure();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace platform::windows_backend
