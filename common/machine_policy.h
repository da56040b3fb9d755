#pragma once

#include <QString>
#include <array>
#include <optional>

// What the machine's administrators set for every user of the program (settings/machine_policy
// reads it). Each member narrows or presets what the program does; an empty member changes nothing.
struct MachinePolicy {
    // The remember box is disabled and unchecked, no password is written to "UseInfo.json" and
    // the ones stored there are not read.
    bool rememberingPasswordsForbidden = false;
    // The region the login form is fixed to (0 China, 1 Europe, 2 South-East Asia).
    std::optional<int> region;
    // Folders in force at every start, in place of the saved ones; the user may still choose
    // others for the rest of the run.
    std::optional<QString> managerToolFolder;
    std::optional<QString> openVpnFolder;
    std::optional<QString> vncViewerFolder;
    // The language in force at every start (true: Chinese); the user may still switch.
    std::optional<bool> chinese;
};

// The policy's value names, as the registry (and the Linux policy file) holds them and the
// administrative template names them.
namespace machine_policy_names {
inline constexpr const char* kForbidRememberPassword = "ForbidRememberPassword"; // REG_DWORD 1
inline constexpr const char* kRegion = "Region";                                 // REG_DWORD 0, 1, 2
inline constexpr const char* kManagerToolFolder = "ManagerToolFolder";           // REG_SZ
inline constexpr const char* kOpenVpnFolder = "OpenVpnFolder";                   // REG_SZ
inline constexpr const char* kVncViewerFolder = "VncViewerFolder";               // REG_SZ
inline constexpr const char* kLanguage = "Language";                             // REG_SZ "zh" or "en"
inline constexpr std::array<const char*, 6> kAll{
    kForbidRememberPassword, kRegion, kManagerToolFolder, kOpenVpnFolder, kVncViewerFolder, kLanguage};
} // namespace machine_policy_names
