// Placeholder until the Linux backend lands: every operation fails, so nothing runs by accident.
#include "platform.h"

namespace platform {
namespace {
class PendingPlatform final : public Platform {
public:
    bool isAdmin() override { return false; }
    bool startElevated(const std::string&, const std::string&, WindowMode) override { return false; }
    Result<std::vector<std::string>> processImageNames() override { return Result<std::vector<std::string>>::failure("pending"); }
    Result<bool> isProcessRunning(const std::string&) override { return Result<bool>::failure("pending"); }
    bool endProcessesByImageName(const std::string&) override { return false; }
    Result<std::string> classesRootDefaultValue(const std::string&) override { return Result<std::string>::failure("pending"); }
    Result<std::string> protectSecret(const std::string&) override { return Result<std::string>::failure("pending"); }
    Result<std::string> unprotectSecret(const std::string&) override { return Result<std::string>::failure("pending"); }
    Result<std::string> runPing(const std::string&) override { return Result<std::string>::failure("pending"); }
    Result<std::string> decodeLegacyCodePage(const std::string&) override { return Result<std::string>::failure("pending"); }
    bool openUrl(const std::string&) override { return false; }
};
} // namespace
std::unique_ptr<Platform> createSystemPlatform() { return std::make_unique<PendingPlatform>(); }
} // namespace platform
