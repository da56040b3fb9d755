// The Windows backend: the shell's "runas" start of our own executable, job objects for the programs
// we start and end, a Local\ mutex for the one copy per session, the registry, DPAPI, "ping.exe" and the ANSI
// code page. Wide-character calls throughout; UTF-8 at the interface. No process we start inherits a handle
// it was not meant to have.

#include "platform.h"

#include "platform_util.h"
#include "session_account.h"
#include "wide_text.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The system's text for an error code, as the log shows it.
std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr)
        text = toUtf8(buffer, length);
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

// The shell calls may hand work to COM objects (shell extensions); they want COM on the calling
// thread. The GUI thread already has it, in which case this changes nothing.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }
    HANDLE release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle;
};

// A program of the system folder, by full path: looked up by bare name, the search would try the
// program's own folder and the working folder (the install root) first, and would run a planted
// copy there with administrator rights.
std::wstring systemProgram(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(folder, length) + L"\\" + name;
}

// The folder part of a path ("C:\\a\\b.exe" -> "C:\\a").
std::wstring folderOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring ownExecutable() {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
    return {};
}

// The one started process and the job it runs in. Closing the job ends what is left in it.
class WindowsOwnedProcess final : public OwnedProcess {
public:
    WindowsOwnedProcess(HANDLE process, HANDLE job) : m_process(process), m_job(job) {}
    ~WindowsOwnedProcess() override { end(); }
    WindowsOwnedProcess(const WindowsOwnedProcess&) = delete;
    WindowsOwnedProcess& operator=(const WindowsOwnedProcess&) = delete;

    bool running() override { return WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT; }

    bool end() override {
        if (m_job.valid() && TerminateJobObject(m_job.get(), 1))
            return true;
        // Without a job (the system would not nest one), the program alone can be ended.
        return TerminateProcess(m_process.get(), 1) || !running();
    }

private:
    Handle m_process;
    Handle m_job;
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

// CreateProcessW without inheriting any handle, in `folder`. `flags` and `show` as CreateProcessW and
// STARTUPINFO take them.
bool createProcess(const std::wstring& program, std::wstring commandLine, const std::wstring& folder,
                   DWORD flags, WORD show, PROCESS_INFORMATION* process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, process) != FALSE;
}

// Named objects of the one running copy, in the session's own namespace.
constexpr const wchar_t* kInstanceMutexName = L"Local\\PellucorViewer.Instance";
constexpr const wchar_t* kRaiseEventName = L"Local\\PellucorViewer.Raise";

// Holds the mutex; a thread waits for the event that a copy giving way sets.
class WindowsInstanceClaim final : public InstanceClaim {
public:
    WindowsInstanceClaim(HANDLE mutex, HANDLE raiseEvent)
        : m_mutex(mutex), m_raise(raiseEvent), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WindowsInstanceClaim() override {
        if (m_stop.valid())
            SetEvent(m_stop.get());
        if (m_thread.joinable())
            m_thread.join();
    }
    WindowsInstanceClaim(const WindowsInstanceClaim&) = delete;
    WindowsInstanceClaim& operator=(const WindowsInstanceClaim&) = delete;

    void onAnotherStart(std::function<void()> raise) override {
        if (!m_raise.valid() || !m_stop.valid() || m_thread.joinable())
            return;
        m_thread = std::thread([this, raise = std::move(raise)] {
            const HANDLE events[] = {m_stop.get(), m_raise.get()};
            while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
                raise();
        });
    }

private:
    Handle m_mutex;
    Handle m_raise;
    Handle m_stop;
    std::thread m_thread;
};

// DPAPI protects with the key of the process's account, which is the administrator's when a standard
// user elevates with an administrator's credentials: every such user would read the others' saved
// passwords. The session's logged-on account is bound in as the protection's entropy, so a value
// turns back only for the person it was saved for.
Result<std::string> accountEntropy() {
    const Result<std::string> sid = sessionAccountSid();
    if (!sid.ok)
        return sid;
    return Result<std::string>::success(kAccountEntropyPrefix + sid.value);
}

class WindowsPlatform final : public Platform {
public:
    bool isAdmin() override { return IsUserAnAdmin() != FALSE; }

    std::string executablePath() override { return toUtf8(ownExecutable()); }

    Result<bool> relaunchElevated(const std::string& argument) override {
        const std::wstring self = ownExecutable();
        if (self.empty())
            return Result<bool>::failure(systemMessage(GetLastError()));
        const std::wstring arguments = toWide(util::joinCommandLine({argument}));
        ComScope com;
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // No error box of the shell's own: a refusal is ours to tell, in both languages.
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"runas";
        info.lpFile = self.c_str();
        info.lpParameters = arguments.c_str();
        const std::wstring folder = folderOf(self);
        info.lpDirectory = folder.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info))
            return Result<bool>::failure(systemMessage(GetLastError()));
        return Result<bool>::success(true);
    }

    // Started suspended, so that it is inside its job before it can start anything of its own.
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program, const std::string& parameters,
                                             const std::string& workingFolder, WindowMode mode) override {
        bool programOk = false;
        bool parametersOk = false;
        bool folderOk = false;
        const std::wstring file = toWide(program, &programOk);
        const std::wstring arguments = toWide(parameters, &parametersOk);
        const std::wstring folder = toWide(workingFolder, &folderOk);
        if (!programOk || !parametersOk || !folderOk || file.empty())
            return nullptr;
        std::wstring commandLine = toWide(util::joinCommandLine({program}));
        if (!arguments.empty())
            commandLine += L" " + arguments;
        const bool hidden = mode == WindowMode::Hidden;
        PROCESS_INFORMATION process{};
        if (!createProcess(file, commandLine, folder,
                           CREATE_SUSPENDED | (hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE),
                           hidden ? SW_HIDE : SW_SHOWNORMAL, &process))
            return nullptr;
        Handle thread(process.hThread);
        Handle job(makeKillOnCloseJob());
        if (job.valid() && !AssignProcessToJobObject(job.get(), process.hProcess))
            job.reset();
        ResumeThread(thread.get());
        return std::make_unique<WindowsOwnedProcess>(process.hProcess, job.release());
    }

    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) override {
        bool programOk = false;
        bool folderOk = false;
        const std::wstring file = toWide(program, &programOk);
        const std::wstring folder = toWide(workingFolder, &folderOk);
        if (!programOk || !folderOk || file.empty())
            return false;
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        bool argumentsOk = false;
        const std::wstring commandLine = toWide(util::joinCommandLine(all), &argumentsOk);
        PROCESS_INFORMATION process{};
        if (!argumentsOk || !createProcess(file, commandLine, folder, 0, SW_SHOWNORMAL, &process))
            return false;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    std::unique_ptr<InstanceClaim> claimSingleInstance() override {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
        const DWORD error = GetLastError();
        // Another copy made it (an elevated one's object may also be closed to us: access denied).
        if ((mutex != nullptr && error == ERROR_ALREADY_EXISTS) ||
            (mutex == nullptr && error == ERROR_ACCESS_DENIED)) {
            if (mutex != nullptr)
                CloseHandle(mutex);
            // This copy was started by the user and may hand the foreground on to the one that stays.
            AllowSetForegroundWindow(ASFW_ANY);
            Handle raise(OpenEventW(EVENT_MODIFY_STATE, FALSE, kRaiseEventName));
            if (raise.valid())
                SetEvent(raise.get());
            return nullptr;
        }
        HANDLE raise = CreateEventW(nullptr, FALSE, FALSE, kRaiseEventName);
        return std::make_unique<WindowsInstanceClaim>(mutex, raise);
    }

    Result<std::string> classesRootDefaultValue(const std::string& subKey) override {
        bool ok = false;
        const std::wstring key = toWide(subKey, &ok);
        if (!ok)
            return Result<std::string>::failure(systemMessage(ERROR_INVALID_PARAMETER));
        // RRF_RT_REG_SZ alone: a REG_EXPAND_SZ value then comes back expanded. Adding
        // RRF_RT_REG_EXPAND_SZ without RRF_NOEXPAND is refused with ERROR_INVALID_PARAMETER.
        DWORD size = 0;
        LSTATUS status =
            RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size);
        std::wstring value;
        for (int attempt = 0; attempt < 4 && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA);
             ++attempt) {
            value.assign(size / sizeof(wchar_t) + 1, L'\0');
            size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
            status = RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                                  value.data(), &size);
            if (status == ERROR_SUCCESS)
                break;
        }
        if (status != ERROR_SUCCESS)
            return Result<std::string>::failure(systemMessage(static_cast<DWORD>(status)));
        value.resize(size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
        return Result<std::string>::success(toUtf8(value));
    }

    Result<std::string> protectSecret(const std::string& plain) override {
        Result<std::string> entropy = accountEntropy();
        if (!entropy.ok)
            return entropy;
        DATA_BLOB in{static_cast<DWORD>(plain.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
        DATA_BLOB account{static_cast<DWORD>(entropy.value.size()),
                          reinterpret_cast<BYTE*>(entropy.value.data())};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, nullptr, &account, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return Result<std::string>::failure(systemMessage(GetLastError()));
        const std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return Result<std::string>::success(kWindowsProtectedMarker + util::base64Encode(blob));
    }

    Result<std::string> unprotectSecret(const std::string& protectedText) override {
        const std::string marker = kWindowsProtectedMarker;
        if (protectedText.compare(0, marker.size(), marker) != 0)
            return Result<std::string>::failure("not a protected value of this system");
        std::optional<std::string> blob = util::base64Decode(protectedText.substr(marker.size()));
        if (!blob || blob->empty())
            return Result<std::string>::failure("damaged protected value");
        Result<std::string> entropy = accountEntropy();
        if (!entropy.ok)
            return entropy;
        DATA_BLOB in{static_cast<DWORD>(blob->size()), reinterpret_cast<BYTE*>(blob->data())};
        DATA_BLOB account{static_cast<DWORD>(entropy.value.size()),
                          reinterpret_cast<BYTE*>(entropy.value.data())};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, &account, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return Result<std::string>::failure(systemMessage(GetLastError()));
        std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return Result<std::string>::success(std::move(plain));
    }

    Result<std::string> runPing(const std::string& address) override {
        if (!util::isPlainHostAddress(address))
            return Result<std::string>::failure("not a host address: " + address);
        const std::wstring ping = systemProgram(L"ping.exe");
        if (ping.empty())
            return Result<std::string>::failure(systemMessage(GetLastError()));

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readRaw = nullptr;
        HANDLE writeRaw = nullptr;
        if (!CreatePipe(&readRaw, &writeRaw, &inheritable, 0))
            return Result<std::string>::failure(systemMessage(GetLastError()));
        Handle readEnd(readRaw);
        Handle writeEnd(writeRaw);
        SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
        // Nothing is written to ping, and what it says on its error output is not looked at.
        Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));

        // Ping inherits exactly its two standard handles, not every inheritable handle of ours (a
        // socket, or the pipe of a ping another thread were starting).
        HANDLE inherited[2] = {writeEnd.get(), nul.valid() ? nul.get() : writeEnd.get()};
        const DWORD inheritedCount = inherited[0] == inherited[1] ? 1 : 2;
        SIZE_T attributeSize = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
        std::vector<unsigned char> attributeBuffer(attributeSize);
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize))
            return Result<std::string>::failure(systemMessage(GetLastError()));
        const bool listed =
            UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      inheritedCount * sizeof(HANDLE), nullptr, nullptr) != FALSE;
        const DWORD listError = GetLastError();
        if (!listed) {
            DeleteProcThreadAttributeList(attributes);
            return Result<std::string>::failure(systemMessage(listError));
        }

        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nul.valid() ? nul.get() : nullptr;
        startup.StartupInfo.hStdOutput = writeEnd.get();
        startup.StartupInfo.hStdError = nul.valid() ? nul.get() : nullptr;
        startup.lpAttributeList = attributes;
        std::wstring commandLine = L"ping.exe " + toWide(address);
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(ping.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                            CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                            &startup.StartupInfo, &process);
        const DWORD startError = GetLastError();
        DeleteProcThreadAttributeList(attributes);
        // Our copies of ping's ends go, so that the pipe reports its end once ping has ended.
        writeEnd.reset();
        nul.reset();
        if (!started)
            return Result<std::string>::failure(systemMessage(startError));
        Handle processHandle(process.hProcess);
        Handle threadHandle(process.hThread);
        {
            std::lock_guard<std::mutex> lock(m_pingMutex);
            m_ping = processHandle.get();
        }

        std::string output;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(processHandle.get(), INFINITE);
        {
            std::lock_guard<std::mutex> lock(m_pingMutex);
            m_ping = nullptr;
        }
        return Result<std::string>::success(std::move(output));
    }

    void cancelPing() override {
        std::lock_guard<std::mutex> lock(m_pingMutex);
        if (m_ping != nullptr)
            TerminateProcess(m_ping, 1);
    }

    Result<std::string> decodeLegacyCodePage(const std::string& bytes) override {
        if (bytes.empty())
            return Result<std::string>::success({});
        const UINT codePage = GetACP();
        const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0);
        if (size <= 0)
            return Result<std::string>::failure("not valid text in code page " + std::to_string(codePage) +
                                                ": " + systemMessage(GetLastError()));
        std::wstring wide(static_cast<size_t>(size), L'\0');
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                            wide.data(), size);
        return Result<std::string>::success(toUtf8(wide));
    }

    bool openUrl(const std::string& url) override {
        if (!util::isWebUrl(url))
            return false;
        bool ok = false;
        const std::wstring address = toWide(url, &ok);
        if (!ok)
            return false;
        ComScope com;
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

private:
    std::mutex m_pingMutex;
    HANDLE m_ping = nullptr; // the ping runPing waits for, owned by runPing
};

} // namespace

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<WindowsPlatform>();
}

} // namespace platform
