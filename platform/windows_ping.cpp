#include "ping_runner.h"

#include "platform_util.h"
#include "start_failure.h"
#include "wide_text.h"
#include "windows_child_environment.h"
#include "windows_system.h"

#include <utility>
#include <vector>

namespace platform {
namespace {

using windows_backend::Handle;
using windows_backend::systemMessage;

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

} // namespace

Result<std::string> PingRunner::run(const std::string& address) {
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
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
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
    std::wstring environment = windows_backend::systemEnvironmentBlock();
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(ping.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), nullptr, &startup.StartupInfo, &process);
    const DWORD startError = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    // Our copies of ping's ends go, so that the pipe reports its end once ping has ended.
    writeEnd.reset();
    nul.reset();
    if (!started)
        return Result<std::string>::failure(
            "cannot start " + toUtf8(ping) + ": " +
            StartFailure{static_cast<long>(startError), systemMessage(startError)}.describe());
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

void PingRunner::cancel() {
    std::lock_guard<std::mutex> lock(m_pingMutex);
    if (m_ping != nullptr)
        TerminateProcess(m_ping, 1);
}

} // namespace platform
