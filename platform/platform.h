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

// The system this build runs on, for the few texts and formats that differ (program names, the
// ping's report); everything else that differs lives behind the Platform interface.
enum class System { Windows, Linux };
#ifdef _WIN32
inline constexpr System kSystem = System::Windows;
#else
inline constexpr System kSystem = System::Linux;
#endif

// Windows executables end in ".exe"; elsewhere they carry no suffix.
inline constexpr const char* kExecutableSuffix = kSystem == System::Windows ? ".exe" : "";

// "openvpn" -> "openvpn.exe" on Windows, "openvpn" elsewhere.
inline std::string imageName(const std::string& baseName) {
    return baseName + kExecutableSuffix;
}

// The printable form of a protected secret starts with a marker, so that a stored value can be told
// from a plain one written before protection existed. Each backend writes its own marker and reads
// only its own; both are known everywhere so that a file carried between systems is still
// recognised as protected (and then fails to unprotect instead of being taken as a password).
inline constexpr const char* kLinuxProtectedMarker = "enc:v1:";  // + base64(nonce | ciphertext | tag)
inline constexpr const char* kWindowsProtectedMarker = "dpapi:"; // + base64(DPAPI blob bound to an account)
inline constexpr const char* kProtectedMarker =
    kSystem == System::Windows ? kWindowsProtectedMarker : kLinuxProtectedMarker;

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
    // blanks, grouped by double quotes as on a Windows command line), not waited for and with no
    // handle kept, in the current working folder. True when the request was accepted. `program` is
    // a path, or a bare name looked up as the system looks up programs.
    virtual bool startElevated(const std::string& program, const std::string& parameters,
                               WindowMode mode) = 0;

    // The image names of every running process (the full enumeration).
    virtual Result<std::vector<std::string>> processImageNames() = 0;

    // Whether at least one process of exactly this image name runs (the query by name). Names are
    // compared exactly, letter case included; a process that has ended does not count.
    virtual Result<bool> isProcessRunning(const std::string& imageName) = 0;

    // Ends every process of this image name by force (never the calling process on Linux). True when
    // the request was accepted; it does not wait for the processes to end. On Windows this is
    // "taskkill.exe", which matches names regardless of letter case.
    virtual bool endProcessesByImageName(const std::string& imageName) = 0;

    // The default value of a key under HKEY_CLASSES_ROOT; fails where there is no registry.
    virtual Result<std::string> classesRootDefaultValue(const std::string& subKey) = 0;

    // Per-user protection of a secret: the protected form is printable text starting with
    // kProtectedMarker. Unprotecting fails, never crashes, on altered text or text of another user,
    // system or key. On Windows the user is the account logged on to the session, also when the
    // program runs elevated with another account's credentials.
    virtual Result<std::string> protectSecret(const std::string& plain) = 0;
    virtual Result<std::string> unprotectSecret(const std::string& protectedText) = 0;

    // Runs the system ping against `address` with its defaults and returns its whole standard
    // output, undecoded (Windows: "ping.exe <address>"; Linux: "ping -c 4 <address>", with its error
    // output, where alone it says that it sent nothing because no route leads to the address). No
    // shell, no window. Fails without starting anything when `address` is not a plain host name or
    // address.
    virtual Result<std::string> runPing(const std::string& address) = 0;

    // Decodes bytes in the system's legacy 8-bit code page (the ANSI code page on Windows) to UTF-8;
    // fails on a byte sequence that code page does not define. On Linux: the locale's charset, and
    // Latin-1 (which defines every byte) when the locale is UTF-8 or ASCII.
    virtual Result<std::string> decodeLegacyCodePage(const std::string& bytes) = 0;

    // Opens a URL in the default web browser; only http and https addresses are opened.
    virtual bool openUrl(const std::string& url) = 0;
};

// The backend of the system this program was built for.
std::unique_ptr<Platform> createSystemPlatform();

} // namespace platform
