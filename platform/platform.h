#pragma once

// The operating-system seam. Plain C++17, no Qt type, UTF-8 std::string throughout, so that the
// Windows backend can be cross-compiled with MinGW-w64 and tested under Wine.

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The outcome of an operation that can fail with a reason worth logging.
template <typename T> struct Result {
    bool ok = false;
    T value{};
    std::string error; // set when !ok

    static Result success(T v) { return Result{true, std::move(v), {}}; }
    static Result failure(std::string why) { return Result{false, T{}, std::move(why)}; }
};

// Windows executables end in ".exe"; elsewhere they carry no suffix.
#ifdef _WIN32
inline constexpr const char* kExecutableSuffix = ".exe";
#else
inline constexpr const char* kExecutableSuffix = "";
#endif

// "openvpn" -> "openvpn.exe" on Windows, "openvpn" elsewhere.
inline std::string imageName(const std::string& baseName) { return baseName + kExecutableSuffix; }

// The printable form of a protected secret starts with a marker, so that a stored value can be told
// from a plain one written before protection existed. Each backend writes its own marker and reads
// only its own; both are known everywhere so that a file carried between systems is still
// recognised as protected (and then fails to unprotect instead of being taken as a password).
inline constexpr const char* kLinuxProtectedMarker = "enc:v1:"; // + base64(nonce | ciphertext | tag)
inline constexpr const char* kWindowsProtectedMarker = "dpapi:"; // + base64(DPAPI blob)
#ifdef _WIN32
inline constexpr const char* kProtectedMarker = kWindowsProtectedMarker;
#else
inline constexpr const char* kProtectedMarker = kLinuxProtectedMarker;
#endif

// True when `text` carries one of the protection markers (whether or not it can be unprotected here).
inline bool isProtectedText(const std::string& text) {
    return text.rfind(kLinuxProtectedMarker, 0) == 0 || text.rfind(kWindowsProtectedMarker, 0) == 0;
}

enum class WindowMode { Hidden, ShownNormally };

class Platform {
public:
    virtual ~Platform() = default;

    // True when the process runs with administrator rights.
    virtual bool isAdmin() = 0;

    // Asks the system to start `program` elevated with `parameters` (one text, items joined by
    // blanks), not waited for and with no handle kept. True when the request was accepted.
    virtual bool startElevated(const std::string& program, const std::string& parameters,
                               WindowMode mode) = 0;

    // The image names of every running process (the full enumeration).
    virtual Result<std::vector<std::string>> processImageNames() = 0;

    // Whether at least one process of exactly this image name runs (the query by name).
    virtual Result<bool> isProcessRunning(const std::string& imageName) = 0;

    // Ends every process of this image name by force. True when the request was accepted; it does
    // not wait for the processes to end.
    virtual bool endProcessesByImageName(const std::string& imageName) = 0;

    // The default value of a key under HKEY_CLASSES_ROOT; fails where there is no registry.
    virtual Result<std::string> classesRootDefaultValue(const std::string& subKey) = 0;

    // Per-user protection of a secret: the protected form is printable text.
    virtual Result<std::string> protectSecret(const std::string& plain) = 0;
    virtual Result<std::string> unprotectSecret(const std::string& protectedText) = 0;

    // Runs the system ping against `address` with its defaults and returns its whole standard
    // output, undecoded. No shell, no window.
    virtual Result<std::string> runPing(const std::string& address) = 0;

    // Decodes bytes in the system's legacy 8-bit code page (the ANSI code page on Windows) to UTF-8;
    // fails on a byte sequence that code page does not define.
    virtual Result<std::string> decodeLegacyCodePage(const std::string& bytes) = 0;

    // Opens a URL in the default web browser.
    virtual bool openUrl(const std::string& url) = 0;
};

// The backend of the system this program was built for.
std::unique_ptr<Platform> createSystemPlatform();

} // namespace platform
