/*
 * Passes platform calls on to a FakePlatform that the test owns, so one operation can be changed
 * without rebuilding the rest. It wraps the fake because FakePlatform is final and cannot be
 * derived from. Program code gets this object as its platform, while the test still sets answers
 * and reads calls on the fake itself. An override that should still be recorded has to call the
 * fake's method too, since nothing is recorded at this level.
 */
#pragma once

#include "fake_platform.h"

// The fake platform behind a seam: every operation goes to the fake unless a test overrides it, so a
// test adds a hook or a different behaviour to one operation and keeps the fake's recording and
// answers for the rest.
class ForwardingPlatform : public platform::Platform {
public:
    // Keeps a reference and copies nothing, so the fake has to outlive this object, and changes
    // the test makes to it later show in the next call.
    explicit ForwardingPlatform(FakePlatform& fake) : m_fake(fake) {}

    bool isAdmin() override { return m_fake.isAdmin(); }
    std::string executablePath() override { return m_fake.executablePath(); }
    platform::Result<bool> relaunchElevated(const std::string& argument) override {
        return m_fake.relaunchElevated(argument);
    }
    std::unique_ptr<platform::OwnedProcess> startOwned(const std::string& program,
                                                       const std::string& parameters,
                                                       const std::string& workingFolder,
                                                       platform::WindowMode mode) override {
        return m_fake.startOwned(program, parameters, workingFolder, mode);
    }
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) override {
        return m_fake.startDetached(program, arguments, workingFolder);
    }
    std::unique_ptr<platform::InstanceClaim> claimSingleInstance() override {
        return m_fake.claimSingleInstance();
    }
    platform::Result<std::string> machineClassesDefaultValue(const std::string& subKey) override {
        return m_fake.machineClassesDefaultValue(subKey);
    }
    platform::MachinePolicyRead readMachinePolicy() override { return m_fake.readMachinePolicy(); }
    platform::Result<bool> onlyAdministratorsMayChange(const std::string& path) override {
        return m_fake.onlyAdministratorsMayChange(path);
    }
    std::string systemWindowsFolder() override { return m_fake.systemWindowsFolder(); }
    platform::Result<std::string> protectSecret(const std::string& plain) override {
        return m_fake.protectSecret(plain);
    }
    platform::Result<std::string> unprotectSecret(const std::string& protectedText) override {
        return m_fake.unprotectSecret(protectedText);
    }
    platform::Result<std::string> runPing(const std::string& address) override {
        return m_fake.runPing(address);
    }
    void cancelPing() override { m_fake.cancelPing(); }
    platform::Result<std::string> decodeLegacyCodePage(const std::string& bytes) override {
        return m_fake.decodeLegacyCodePage(bytes);
    }
    bool openUrl(const std::string& url) override { return m_fake.openUrl(url); }
    // The callback ends up with the fake, so a test fires it through the fake's networkChanges(),
    // not through this object.
    std::unique_ptr<platform::SystemWatch> watchNetworkChanges(std::function<void()> changed) override {
        return m_fake.watchNetworkChanges(std::move(changed));
    }
    platform::Result<std::string> systemProxyFor(const std::string& url) override {
        return m_fake.systemProxyFor(url);
    }

protected:
    // For overrides in derived classes: a hook can do its own work and then call the same
    // operation here to keep the fake's answer.
    FakePlatform& fake() { return m_fake; }

private:
    FakePlatform& m_fake;
};
