#include "untrusted_environment.h"

#include "platform.h"

#include <algorithm>
#include <cctype>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

#include <cstdlib>
#else
#include <cstdlib>
#include <cstring>
extern char** environ;
#endif

namespace platform {
namespace {

// Found by reading every getenv of OpenSSL 3.0 and of Qt 5.15's Core, Gui, Widgets, Network and the
// plugins the program ships. Kept on purpose: QT_QPA_PLATFORM (it only picks one of the platform
// plugins in the program's own plugin folder, and the tests choose "offscreen" or "windows" with it),
// FONTCONFIG_FILE (Linux only, where the tests map the faces with it; fontconfig reads font settings
// and loads no code), PATH (nothing is started by bare name, and Qt takes the DLLs it loads by name
// from the program's folder or the system folder first), the locale and time zone variables (texts
// and clock only).
constexpr const char* kNames[] = {
    // OpenSSL, besides its own OPENSSL_* variables
    "SSL_CERT_FILE", "SSL_CERT_DIR", "CTLOG_FILE", "RANDFILE",
    // Qt: plugin folders and plugins, libraries, files it reads
    "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME", "QT_QPA_GENERIC_PLUGINS",
    "QT_IM_MODULE", "QT_STYLE_OVERRIDE", "QT_QPA_EGLFS_INTEGRATION", "QT_LOAD_TESTABILITY", "QT_OPENGL_DLL",
    "QT_VULKAN_LIB", "QT_BUNDLED_LIBS_PATH", "QT_LOGGING_CONF", "QT_FILE_SELECTORS", "QT_QPA_FONTDIR",
    "QT_QPA_SYSTEM_ICON_THEME", "QT_OPENGL_BUGLIST", "QT_QPA_EGLFS_KMS_CONFIG", "QT_QPA_KMS_CONFIG",
    // glibc's iconv (the Linux backend decodes the legacy code page with it)
    "GCONV_PATH"};
constexpr const char kOpenSslPrefix[] = "OPENSSL_";

std::string comparable(std::string text) {
    if (kSystem == System::Windows)
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

#ifdef _WIN32
std::vector<std::string> environmentNames() {
    std::vector<std::string> names;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        return names;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
        // "=C:=C:\\folder" entries hold the current folder of each drive; their name starts with '='.
        const wchar_t* equals = wcschr(entry + 1, L'=');
        if (equals != nullptr)
            names.push_back(toUtf8(entry, static_cast<size_t>(equals - entry)));
    }
    FreeEnvironmentStringsW(block);
    return names;
}

void removeVariable(const std::string& name) {
    const std::wstring wide = toWide(name);
    // The C runtime keeps its own copies (narrow and wide), which getenv reads; _wputenv with an
    // empty value removes the variable from both and from the system's block.
    _wputenv((wide + L"=").c_str());
    SetEnvironmentVariableW(wide.c_str(), nullptr);
}
#else
std::vector<std::string> environmentNames() {
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr)
            names.emplace_back(*entry, static_cast<size_t>(equals - *entry));
    }
    return names;
}

void removeVariable(const std::string& name) {
    ::unsetenv(name.c_str());
}
#endif

} // namespace

bool isUntrustedEnvironmentName(const std::string& name) {
    const std::string key = comparable(name);
    if (key.rfind(kOpenSslPrefix, 0) == 0)
        return true;
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&key](const char* listed) { return key == listed; });
}

std::vector<std::string> removeUntrustedEnvironment() {
    std::vector<std::string> removed;
    for (const std::string& name : environmentNames()) {
        if (isUntrustedEnvironmentName(name)) {
            removeVariable(name);
            removed.push_back(name);
        }
    }
    return removed;
}

} // namespace platform
