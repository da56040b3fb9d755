#pragma once

// The operating-system seam. Plain C++17, no Qt type, UTF-8 std::string throughout, so that the
// Windows backend can be cross-compiled with MinGW-w64 and tested under Wine.

#include <cstdint>
#include <functional>
#include <map>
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

// A program this process started and holds on to: it, and whatever it starts in turn, is what
// `end` stops, and nothing else of the same name (Windows: a job object; Linux: its process group).
// Dropping the object ends it, so that a tunnel never outlives the program that started it.
class OwnedProcess {
public:
    virtual ~OwnedProcess() = default;
    // Whether the started program itself still runs.
    virtual bool running() = 0;
    // Ends it and everything it started, by force; does not wait for them to go. True when the
    // request was accepted (also when they had already ended).
    virtual bool end() = 0;
    // `ended` is called once when the started program ends, whether by itself or through `end`: on a
    // thread of the backend's own that waits on the process (no polling), or at once on the calling
    // thread when it has already ended. Set at most once. Dropping the object forgets `ended`
    // first: it never runs once the destructor has begun.
    virtual void onEnded(std::function<void()> ended) = 0;
};

// This program's claim to be the one running copy in the user's session; released with the object.
class InstanceClaim {
public:
    virtual ~InstanceClaim() = default;
    // `raise` is called, on a thread of the claim's own, each time another copy starts in this
    // session and gives way to this one. Set once, before any such start matters.
    virtual void onAnotherStart(std::function<void()> raise) = 0;
};

// A watch over the system that runs on a thread of its own; dropping it stops the watching, and its
// callback never runs once the destructor has returned.
class SystemWatch {
public:
    virtual ~SystemWatch() = default;
};

// One value of the machine's policy for this program, as an administrator set it: a text
// (REG_SZ; a JSON text) or a whole number (REG_DWORD; a JSON number from 0 to 4294967295).
struct PolicyValue {
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    std::string text;         // Kind::Text, UTF-8
    std::uint32_t number = 0; // Kind::Number
};

// Where Windows keeps the machine policy for this program, under HKEY_LOCAL_MACHINE (64-bit view).
inline constexpr const char* kWindowsPolicyKey = "SOFTWARE\\Policies\\Pellucor\\PellucorViewer";

// What the machine's policy holds, by value name, and what of it could not be read. No policy is a
// secret, so a problem may name the value it concerns.
struct MachinePolicyRead {
    std::map<std::string, PolicyValue> values;
    std::vector<std::string> problems; // each one line, for the log
};

class Platform {
public:
    virtual ~Platform() = default;

    // True when the process runs with administrator rights.
    virtual bool isAdmin() = 0;

    // The absolute path of this program's own executable; empty when the system cannot tell it.
    virtual std::string executablePath() = 0;

    // Asks the system to start this program's executable again with administrator rights, with the
    // one `argument`, in the executable's folder; not waited for, no handle kept. Fails with the
    // system's reason (the user declined the prompt, a policy refused it) when the request is not
    // accepted.
    virtual Result<bool> relaunchElevated(const std::string& argument) = 0;

    // Starts `program` (a path) with `parameters` (one text, split by the Windows command-line rules)
    // with this process's own rights, in `workingFolder`, inheriting no handle of ours, and keeps it.
    // Null when it could not be started.
    virtual std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                                     const std::string& parameters,
                                                     const std::string& workingFolder, WindowMode mode) = 0;

    // Starts `program` (a path) with `arguments`, directly (no shell), in `workingFolder`, inheriting no
    // handle of ours; not waited for and no handle kept. True once the program was started. On Windows
    // it runs as the user signed in to the desktop, without administrator rights, also when this
    // program runs elevated (see startOwned for the one program that needs them).
    virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingFolder) = 0;

    // Claims the one running copy of this program in the user's session. Null when another copy holds
    // it; that copy has then been asked to bring its window to the front. A claim that cannot be
    // checked (the system refuses the named object) counts as granted.
    virtual std::unique_ptr<InstanceClaim> claimSingleInstance() = 0;

    // The default value of a key under the machine's own classes (HKEY_LOCAL_MACHINE\SOFTWARE\Classes),
    // never the merged HKEY_CLASSES_ROOT, whose per-user part the user's own programs can write;
    // fails where there is no registry.
    virtual Result<std::string> machineClassesDefaultValue(const std::string& subKey) = 0;

    // Whether only the system and administrators can change `path` (a file or a folder) or put
    // something else in its place: the path itself and every folder above it. Windows: its owner is
    // SYSTEM, Administrators or TrustedInstaller and no one else is granted a right to write, delete,
    // change its access list or owner (a folder above: to delete or rename what it holds, or to change
    // its access list or owner). Linux: owned by root or this program's user, not writable by group
    // or others (a folder above may be, with the sticky bit). Fails with the reason, naming the path
    // and who else may change it, or why that cannot be told. Without administrator rights, a
    // Windows access list this process may not read counts as no reason: the elevated check reads it.
    virtual Result<bool> onlyAdministratorsMayChange(const std::string& path) = 0;

    // The system's own Windows folder (GetSystemWindowsDirectory), for OpenVPN's --win-sys; empty on
    // systems without one.
    virtual std::string systemWindowsFolder() = 0;

    // The machine policy set for this program by its administrators (Windows: the values of
    // HKLM\SOFTWARE\Policies\Pellucor\PellucorViewer; Linux: /etc/pellucor-viewer/policy.json, read
    // only when root alone can change it). No policy at all is no problem; a value or a source that
    // cannot be read is left out and named in `problems`.
    virtual MachinePolicyRead readMachinePolicy() = 0;

    // Per-user protection of a secret: the protected form is printable text starting with
    // kProtectedMarker. Unprotecting fails, never crashes, on altered text or text of another user,
    // system or key. On Windows the user is the account logged on to the session, also when the
    // program runs elevated with another account's credentials.
    virtual Result<std::string> protectSecret(const std::string& plain) = 0;
    virtual Result<std::string> unprotectSecret(const std::string& protectedText) = 0;

    // Runs the system ping against `address` with its defaults and returns its whole standard
    // output, undecoded (Windows: "ping.exe <address>"; Linux: "ping -c 4 <address>" in the C locale,
    // with its error output, where alone it says that it sent nothing because no route leads to the
    // address). No shell, no window, no handle of ours but the output pipe inherited. Fails without
    // starting anything when `address` is not a plain host name or address. One ping at a time.
    virtual Result<std::string> runPing(const std::string& address) = 0;

    // Ends the ping that runPing is waiting for, if one runs (from any thread); runPing then returns
    // what it has read. Pings of other programs are left alone.
    virtual void cancelPing() = 0;

    // Decodes bytes in the system's legacy 8-bit code page (the ANSI code page on Windows) to UTF-8;
    // fails on a byte sequence that code page does not define. On Linux: the locale's charset, and
    // Latin-1 (which defines every byte) when the locale is UTF-8 or ASCII.
    virtual Result<std::string> decodeLegacyCodePage(const std::string& bytes) = 0;

    // Opens a URL in the default web browser; only http and https addresses are opened.
    virtual bool openUrl(const std::string& url) = 0;

    // Calls `changed`, on a thread of the watch's own, soon after a network interface, an address or
    // a route comes or goes, and after the computer wakes from sleep (Linux: a netlink route socket;
    // Windows: NotifyIpInterfaceChange and WM_POWERBROADCAST). Null when the system offers no way.
    virtual std::unique_ptr<SystemWatch> watchNetworkChanges(std::function<void()> changed) = 0;
    // The HTTP proxy the system is set to use for `url` (an https address), as the system spells it
    // ("host:port", "http://user:password@host:port", or Windows' "https=host:port;http=host:port"),
    // or an empty text for a direct connection. Windows: the user's Internet settings (an automatic
    // configuration script or detection first, then the manual proxy less its exemptions), then the
    // machine's WinHTTP setting. Linux: https_proxy, HTTPS_PROXY, http_proxy, HTTP_PROXY, less the
    // hosts no_proxy (or NO_PROXY) exempts. Fetching and running a configuration script can take
    // seconds: call it off the GUI thread. Safe from any thread.
    virtual Result<std::string> systemProxyFor(const std::string& url) = 0;
};

// The backend of the system this program was built for.
std::unique_ptr<Platform> createSystemPlatform();

} // namespace platform
