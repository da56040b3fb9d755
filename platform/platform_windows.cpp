// The Windows backend: the shell's "runas" start, the Toolhelp process snapshot, "taskkill.exe", the
// registry, DPAPI, "ping.exe" and the ANSI code page. Wide-character calls throughout; UTF-8 at the
// interface.

#include "platform.h"

#include "platform_util.h"
#include "session_account.h"
#include "wide_text.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wincrypt.h>

#include <cwchar>
#include <functional>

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

// Calls `visit` with each process's image name until it returns false.
Result<bool> forEachProcess(const std::function<bool(const std::string&)>& visit) {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return Result<bool>::failure(systemMessage(GetLastError()));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.get(), &entry)) {
        const DWORD error = GetLastError();
        if (error == ERROR_NO_MORE_FILES)
            return Result<bool>::success(true);
        return Result<bool>::failure(systemMessage(error));
    }
    do {
        // A process still being created can show without a name for a moment; it is no image's.
        const std::string image = toUtf8(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        if (!image.empty() && !visit(image))
            break;
        entry.dwSize = sizeof entry;
    } while (Process32NextW(snapshot.get(), &entry));
    return Result<bool>::success(true);
}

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

    bool startElevated(const std::string& program, const std::string& parameters, WindowMode mode) override {
        bool programOk = false;
        bool parametersOk = false;
        const std::wstring file = toWide(program, &programOk);
        const std::wstring arguments = toWide(parameters, &parametersOk);
        if (!programOk || !parametersOk || file.empty())
            return false;
        return shellRunAs(file, arguments, mode);
    }

    Result<std::vector<std::string>> processImageNames() override {
        std::vector<std::string> names;
        const Result<bool> walked = forEachProcess([&names](const std::string& image) {
            names.push_back(image);
            return true;
        });
        if (!walked.ok)
            return Result<std::vector<std::string>>::failure(walked.error);
        return Result<std::vector<std::string>>::success(std::move(names));
    }

    Result<bool> isProcessRunning(const std::string& imageName) override {
        bool found = false;
        const Result<bool> walked = forEachProcess([&](const std::string& image) {
            found = image == imageName;
            return !found;
        });
        if (!walked.ok)
            return walked;
        return Result<bool>::success(found);
    }

    bool endProcessesByImageName(const std::string& imageName) override {
        if (imageName.empty())
            return false;
        for (const char c : imageName) {
            // A quote or a control character would change what taskkill is asked to do.
            if (c == '"' || static_cast<unsigned char>(c) < 0x20)
                return false;
        }
        const bool blank = imageName.find(' ') != std::string::npos;
        const std::string parameters = "/f /im " + (blank ? "\"" + imageName + "\"" : imageName);
        const std::wstring taskkill = systemProgram(L"taskkill.exe");
        return !taskkill.empty() && shellRunAs(taskkill, toWide(parameters), WindowMode::Hidden);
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

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul.valid() ? nul.get() : nullptr;
        startup.hStdOutput = writeEnd.get();
        startup.hStdError = nul.valid() ? nul.get() : nullptr;
        std::wstring commandLine = L"ping.exe " + toWide(address);
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(ping.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
        const DWORD startError = GetLastError();
        // Our copies of ping's ends go, so that the pipe reports its end once ping has ended.
        writeEnd.reset();
        nul.reset();
        if (!started)
            return Result<std::string>::failure(systemMessage(startError));
        Handle processHandle(process.hProcess);
        Handle threadHandle(process.hThread);

        std::string output;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(processHandle.get(), INFINITE);
        return Result<std::string>::success(std::move(output));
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
    // The shell's elevated start. No working folder is given, so the program starts in ours. The
    // process handle is asked for, as the elevated start always has, and released unread. No error
    // box: a failed start is the caller's to handle, silently.
    static bool shellRunAs(const std::wstring& file, const std::wstring& parameters, WindowMode mode) {
        ComScope com;
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
        info.lpDirectory = nullptr;
        info.nShow = mode == WindowMode::Hidden ? SW_HIDE : SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info))
            return false;
        if (info.hProcess != nullptr)
            CloseHandle(info.hProcess);
        return true;
    }
};

} // namespace

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<WindowsPlatform>();
}

} // namespace platform
