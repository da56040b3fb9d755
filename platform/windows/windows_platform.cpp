// The Windows backend: the shell's "runas" start of our own executable, job objects for the programs
// we start and end, programs started as the signed-in user, a mutex for the one copy per session,
// the registry, access lists, DPAPI, "ping.exe" and the ANSI code page. Wide-character calls throughout;
// UTF-8 at the interface. No process we start inherits a handle it was not meant to have. Each job lives in a
// windows_* file of its own; this class hands every call to the one that does it.

#include "platform.h"

#include "ping_runner.h"
#include "platform_util.h"
#include "wide_text.h"
#include "windows_charsets.h"
#include "windows_child_environment.h"
#include "windows_file_trust.h"
#include "windows_instance_claim.h"
#include "windows_network_watch.h"
#include "windows_policy.h"
#include "windows_processes.h"
#include "windows_proxy.h"
#include "windows_registry.h"
#include "windows_secret_store.h"
#include "windows_system.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::windows_backend {
namespace {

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

    std::unique_ptr<OwnedProcess> startOwned(const std::string& program, const std::string& parameters,
                                             const std::string& workingFolder, WindowMode mode) override {
        return windows_backend::startOwnedProcess(program, parameters, workingFolder, mode);
    }

    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) override {
        return windows_backend::startDetachedProcess(program, arguments, workingFolder);
    }

    std::unique_ptr<InstanceClaim> claimSingleInstance() override {
        return windows_backend::claimSingleInstance();
    }

    Result<std::string> machineClassesDefaultValue(const std::string& subKey) override {
        return windows_backend::machineClassesDefaultValue(subKey);
    }

    MachinePolicyRead readMachinePolicy() override { return windows_backend::readMachinePolicy(); }

    Result<bool> onlyAdministratorsMayChange(const std::string& path) override {
        return windows_backend::onlyAdministratorsMayChange(path);
    }

    std::string systemWindowsFolder() override { return toUtf8(windows_backend::systemWindowsDirectory()); }

    Result<std::string> protectSecret(const std::string& plain) override {
        return windows_backend::protectSecret(plain);
    }

    Result<std::string> unprotectSecret(const std::string& protectedText) override {
        return windows_backend::unprotectSecret(protectedText);
    }

    Result<std::string> runPing(const std::string& address) override { return m_ping.run(address); }

    void cancelPing() override { m_ping.cancel(); }

    Result<std::string> decodeLegacyCodePage(const std::string& bytes) override {
        return windows_backend::decodeLegacyCodePage(bytes);
    }

    bool openUrl(const std::string& url) override {
        if (!util::isWebUrl(url))
            return false;
        bool ok = false;
        const std::wstring address = toWide(url, &ok);
        if (!ok)
            return false;
        // The shell would start the browser with our administrator rights: elevated, the address
        // goes to the shell's URL handler, started as the signed-in user.
        if (isAdmin()) {
            const std::string rundll32 = toUtf8(windows_backend::systemDirectory() + L"\\rundll32.exe");
            return windows_backend::startDetachedProcess(rundll32, {"url.dll,FileProtocolHandler", url},
                                                         toUtf8(windows_backend::systemDirectory()));
        }
        ComScope com;
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    std::unique_ptr<SystemWatch> watchNetworkChanges(std::function<void()> changed) override {
        return windows_backend::watchNetworkChanges(std::move(changed));
    }

    Result<std::string> systemProxyFor(const std::string& url) override {
        return windows_backend::systemProxyFor(url);
    }

private:
    PingRunner m_ping;
};

} // namespace
} // namespace platform::windows_backend

namespace platform {

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<windows_backend::WindowsPlatform>();
}

} // namespace platform
