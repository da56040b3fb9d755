#pragma once

#include "fake_platform.h"

// The fake platform behind a seam: every operation goes to the fake unless a test overrides it, so a
// test adds a hook or a different behaviour to one operation and keeps the fake's recording and
// answers for the rest.
class ForwardingPlatform : public platform::Platform {
public:
    explicit ForwardingPlatform(FakePlatform& fake) : m_fake(fake) {}

    bool isAdmin() override { return m_fake.isAdmin(); }
    bool startElevated(const std::string& program, const std::string& parameters,
                       platform::WindowMode mode) override {
        return m_fake.startElevated(program, parameters, mode);
    }
    platform::Result<std::vector<std::string>> processImageNames() override {
        return m_fake.processImageNames();
    }
    platform::Result<bool> isProcessRunning(const std::string& imageName) override {
        return m_fake.isProcessRunning(imageName);
    }
    bool endProcessesByImageName(const std::string& imageName) override {
        return m_fake.endProcessesByImageName(imageName);
    }
    platform::Result<std::string> classesRootDefaultValue(const std::string& subKey) override {
        return m_fake.classesRootDefaultValue(subKey);
    }
    platform::Result<std::string> protectSecret(const std::string& plain) override {
        return m_fake.protectSecret(plain);
    }
    platform::Result<std::string> unprotectSecret(const std::string& protectedText) override {
        return m_fake.unprotectSecret(protectedText);
    }
    platform::Result<std::string> runPing(const std::string& address) override {
        return m_fake.runPing(address);
    }
    platform::Result<std::string> decodeLegacyCodePage(const std::string& bytes) override {
        return m_fake.decodeLegacyCodePage(bytes);
    }
    bool openUrl(const std::string& url) override { return m_fake.openUrl(url); }

protected:
    FakePlatform& fake() { return m_fake; }

private:
    FakePlatform& m_fake;
};
