#include "windows_secret_store.h"

#include "platform_util.h"
#include "windows_session_account.h"
#include "windows_system.h"

#include <optional>
#include <utility>

#include <windows.h>

#include <wincrypt.h>

namespace platform::windows_backend {
namespace {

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

} // namespace

Result<std::string> protectSecret(const std::string& plain) {
    Result<std::string> entropy = accountEntropy();
    if (!entropy.ok)
        return entropy;
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB account{static_cast<DWORD>(entropy.value.size()),
                      reinterpret_cast<BYTE*>(entropy.value.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, &account, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return Result<std::string>::failure(systemMessage(GetLastError()));
    const std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return Result<std::string>::success(kWindowsProtectedMarker + util::base64Encode(blob));
}

Result<std::string> unprotectSecret(const std::string& protectedText) {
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

} // namespace platform::windows_backend
