// The Linux backend: root or pkexec for elevation, process groups for the programs we start and end, an
// abstract socket for the one copy per session, no registry, AES-256-GCM with a per-user key file for
// secrets, iputils ping, iconv. Each job lives in a linux_* file of its own; this class hands every
// call to the one that does it.

#include "linux_platform.h"

#include "linux_charsets.h"
#include "linux_file_trust.h"
#include "linux_files.h"
#include "linux_instance_claim.h"
#include "linux_network_watch.h"
#include "linux_policy.h"
#include "linux_processes.h"
#include "linux_proxy.h"
#include "linux_secret_store.h"
#include "platform_util.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

namespace platform::linux_backend {

LinuxPlatform::LinuxPlatform() = default;
LinuxPlatform::LinuxPlatform(Options options) : m_options(std::move(options)) {}

bool LinuxPlatform::isAdmin() {
    return ::geteuid() == 0;
}

std::vector<std::string> LinuxPlatform::elevatedCommand(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        const std::string& workingFolder,
                                                        bool runningAsRoot) {
    return linux_backend::elevatedCommand(program, arguments, workingFolder, runningAsRoot);
}

std::string LinuxPlatform::executablePath() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string{};
}

// pkexec is not waited for (it becomes the program), so a declined request shows only in that the
// elevated copy never comes up.
Result<bool> LinuxPlatform::relaunchElevated(const std::string& argument) {
    const std::string self = executablePath();
    if (self.empty())
        return Result<bool>::failure("cannot tell this program's own path");
    const std::string folder = linux_backend::parentFolder(self);
    if (!linux_backend::spawnDetached(elevatedCommand(self, {argument}, folder, isAdmin()), folder))
        return Result<bool>::failure("cannot start pkexec");
    return Result<bool>::success(true);
}

// The window mode has no meaning here: no console window is made for the program either way.
std::unique_ptr<OwnedProcess> LinuxPlatform::startOwned(const std::string& program,
                                                        const std::string& parameters,
                                                        const std::string& workingFolder, WindowMode) {
    std::vector<std::string> argv = util::splitCommandLine(parameters);
    argv.insert(argv.begin(), linux_backend::resolveProgram(program));
    return linux_backend::startOwnedProcess(argv, workingFolder);
}

bool LinuxPlatform::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingFolder) {
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), linux_backend::resolveProgram(program));
    return linux_backend::spawnDetached(argv, workingFolder);
}

std::unique_ptr<InstanceClaim> LinuxPlatform::claimSingleInstance() {
    return linux_backend::claimSingleInstance();
}

Result<std::string> LinuxPlatform::machineClassesDefaultValue(const std::string&) {
    return Result<std::string>::failure("no registry on this system");
}

MachinePolicyRead LinuxPlatform::readMachinePolicy() {
    return m_options.policyFilePath.empty() ? linux_backend::readMachinePolicy()
                                            : linux_backend::readMachinePolicy(m_options.policyFilePath);
}

Result<bool> LinuxPlatform::onlyAdministratorsMayChange(const std::string& path) {
    return linux_backend::onlyAdministratorsMayChange(path);
}

std::string LinuxPlatform::systemWindowsFolder() {
    return {};
}

std::string LinuxPlatform::defaultKeyFilePath() {
    return linux_backend::defaultKeyFilePath();
}

Result<std::string> LinuxPlatform::protectSecret(const std::string& plain) {
    return linux_backend::protectSecret(plain, m_options.keyFilePath);
}

Result<std::string> LinuxPlatform::unprotectSecret(const std::string& protectedText) {
    return linux_backend::unprotectSecret(protectedText, m_options.keyFilePath);
}

Result<std::string> LinuxPlatform::runPing(const std::string& address) {
    return m_ping.run(address);
}

void LinuxPlatform::cancelPing() {
    m_ping.cancel();
}

Result<std::string> LinuxPlatform::decodeLegacyCodePage(const std::string& bytes) {
    return linux_backend::decodeLegacyCodePage(bytes, m_options.legacyCharset);
}

bool LinuxPlatform::openUrl(const std::string& url) {
    if (!util::isWebUrl(url))
        return false;
    const std::string opener = linux_backend::resolveProgram("xdg-open");
    if (opener.empty())
        return false;
    const std::string folder = linux_backend::currentDirectory();
    return linux_backend::spawnDetached({opener, url}, folder.empty() ? std::string("/") : folder);
}

std::unique_ptr<SystemWatch> LinuxPlatform::watchNetworkChanges(std::function<void()> changed) {
    return linux_backend::watchRouteChanges(std::move(changed));
}

Result<std::string> LinuxPlatform::systemProxyFor(const std::string& url) {
    return linux_backend::environmentProxyFor(url, [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    });
}

} // namespace platform::linux_backend

namespace platform {

std::unique_ptr<Platform> createSystemPlatform() {
    return std::make_unique<linux_backend::LinuxPlatform>();
}

} // namespace platform
