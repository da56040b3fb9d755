#pragma once

// The Linux backend, exposed so that tests can point it at their own key file and charset.

#include "ping_runner.h"
#include "platform.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::linux_backend {

class LinuxPlatform final : public Platform {
public:
    struct Options {
        // The file that holds the key of protectSecret/unprotectSecret; empty: "secret.key" in the
        // user's data folder ($XDG_DATA_HOME/PellucorViewer or ~/.local/share/PellucorViewer).
        std::string keyFilePath;
        // The charset that decodeLegacyCodePage reads (an iconv name); empty: the locale's.
        std::string legacyCharset;
        // The machine policy file; empty: /etc/pellucor-viewer/policy.json.
        std::string policyFilePath;
    };

    LinuxPlatform();
    explicit LinuxPlatform(Options options);

    bool isAdmin() override;
    std::string executablePath() override;
    Result<bool> relaunchElevated(const std::string& argument) override;
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program, const std::string& parameters,
                                             const std::string& workingFolder, WindowMode mode) override;
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) override;
    std::unique_ptr<InstanceClaim> claimSingleInstance() override;
    Result<std::string> machineClassesDefaultValue(const std::string& subKey) override;
    MachinePolicyRead readMachinePolicy() override;
    Result<bool> onlyAdministratorsMayChange(const std::string& path) override;
    std::string systemWindowsFolder() override;
    Result<std::string> protectSecret(const std::string& plain) override;
    Result<std::string> unprotectSecret(const std::string& protectedText) override;
    Result<std::string> runPing(const std::string& address) override;
    void cancelPing() override;
    Result<std::string> decodeLegacyCodePage(const std::string& bytes) override;
    bool openUrl(const std::string& url) override;
    std::unique_ptr<SystemWatch> watchNetworkChanges(std::function<void()> changed) override;
    Result<std::string> systemProxyFor(const std::string& url) override;

    // Where the key lives when no path is given.
    static std::string defaultKeyFilePath();

    // The program and arguments that relaunchElevated runs: the program itself when we are root,
    // otherwise pkexec, which also needs telling to start it in `workingFolder` (it would change to
    // root's home). Empty when the program cannot be found.
    static std::vector<std::string> elevatedCommand(const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::string& workingFolder, bool runningAsRoot);

private:
    Options m_options;
    PingRunner m_ping;
};

} // namespace platform::linux_backend
