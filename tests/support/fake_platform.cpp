#include "fake_platform.h"

#include <algorithm>

namespace {
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::vector<FakePlatform::Call> FakePlatform::calls() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_calls;
}

std::vector<FakePlatform::Call> FakePlatform::callsOf(const std::string& operation) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Call> result;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                 [&](const Call& c) { return c.operation == operation; });
    return result;
}

void FakePlatform::clearCalls() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}

void FakePlatform::setRunning(std::vector<std::string> names) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    runningProcesses = std::move(names);
}

void FakePlatform::record(std::string operation, std::vector<std::string> arguments) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.push_back({std::move(operation), std::move(arguments)});
}

bool FakePlatform::isAdmin() {
    record("isAdmin", {});
    return admin;
}

bool FakePlatform::startElevated(const std::string& program, const std::string& parameters,
                                 platform::WindowMode mode) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("startElevated", {program, parameters, mode == platform::WindowMode::Hidden ? "hidden" : "shown"});
    if (acceptElevatedStarts && startedProgramsRun)
        runningProcesses.push_back(baseName(program));
    return acceptElevatedStarts;
}

platform::Result<std::vector<std::string>> FakePlatform::processImageNames() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("processImageNames", {});
    if (enumerationFails)
        return platform::Result<std::vector<std::string>>::failure("enumeration failed");
    return platform::Result<std::vector<std::string>>::success(runningProcesses);
}

platform::Result<bool> FakePlatform::isProcessRunning(const std::string& imageName) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("isProcessRunning", {imageName});
    if (enumerationFails)
        return platform::Result<bool>::failure("query failed");
    const bool found =
        std::find(runningProcesses.begin(), runningProcesses.end(), imageName) != runningProcesses.end();
    return platform::Result<bool>::success(found);
}

bool FakePlatform::endProcessesByImageName(const std::string& imageName) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("endProcessesByImageName", {imageName});
    if (!acceptElevatedStarts)
        return false;
    if (endRemovesProcesses)
        runningProcesses.erase(std::remove(runningProcesses.begin(), runningProcesses.end(), imageName),
                               runningProcesses.end());
    return true;
}

platform::Result<std::string> FakePlatform::classesRootDefaultValue(const std::string& subKey) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("classesRootDefaultValue", {subKey});
    const auto it = registry.find(subKey);
    if (it == registry.end())
        return platform::Result<std::string>::failure("The system cannot find the file specified.");
    return platform::Result<std::string>::success(it->second);
}

std::string FakePlatform::protectedFor(const std::string& plain, const std::string& account) {
    return kProtectedPrefix + account + ":" + std::string(plain.rbegin(), plain.rend());
}

platform::Result<std::string> FakePlatform::protectSecret(const std::string& plain) {
    record("protectSecret", {});
    if (protectionFails)
        return platform::Result<std::string>::failure("protection failed");
    return platform::Result<std::string>::success(protectedFor(plain, account));
}

platform::Result<std::string> FakePlatform::unprotectSecret(const std::string& protectedText) {
    record("unprotectSecret", {});
    const std::string prefix = kProtectedPrefix + account + ":";
    if (protectionFails || protectedText.compare(0, prefix.size(), prefix) != 0)
        return platform::Result<std::string>::failure("not protected by this user");
    const std::string body = protectedText.substr(prefix.size());
    return platform::Result<std::string>::success(std::string(body.rbegin(), body.rend()));
}

platform::Result<std::string> FakePlatform::runPing(const std::string& address) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    record("runPing", {address});
    if (pingFails || pingOutputs.empty())
        return platform::Result<std::string>::failure("ping could not be started");
    const std::string& out = pingOutputs[std::min(m_pingIndex, pingOutputs.size() - 1)];
    ++m_pingIndex;
    return platform::Result<std::string>::success(out);
}

platform::Result<std::string> FakePlatform::decodeLegacyCodePage(const std::string& bytes) {
    record("decodeLegacyCodePage", {});
    // Latin-1 to UTF-8: every byte is defined, as in code page 1252's common range.
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return platform::Result<std::string>::success(out);
}

bool FakePlatform::openUrl(const std::string& url) {
    record("openUrl", {url});
    return true;
}
