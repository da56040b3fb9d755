#include "path_settings.h"

#include "app_context.h"
#include "json_file.h"
#include "settings_log_lines.h"
#include "tool_folders.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <optional>

namespace settings {

namespace {

using settings::json_file::Json;

const QString kPathFile = QStringLiteral("path.json");

QString workingDirectoryJoined(const char* folder) {
    // The defaults use the platform's separator; folders chosen in a dialog use forward slashes.
    return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/') + QLatin1String(folder));
}

// Reads the first element of "path.json" into the context, in key order; a value set before a
// failure stays set.
bool readPathFile(SavedPathSettings& paths, const QString& path) {
    const auto read = settings::json_file::readFile(path);
    if (!read.ok)
        return false;
    const Json& document = read.document;
    if (!document.is_array() || document.empty() || !document.front().is_object())
        return false;
    const Json& first = document.front();
    const auto text = [&first](const char* key, QString& target) {
        const auto it = first.find(key);
        if (it == first.end() || !it->is_string())
            return false;
        target = QString::fromStdString(it->get<std::string>());
        return true;
    };
    if (!text("Ornith Path", paths.managerToolFolder) || !text("VPN Path", paths.openVpnFolder) ||
        !text("VNC Path", paths.vncViewerFolder))
        return false;
    const auto language = first.find("language");
    if (language == first.end()) {
        paths.chinese = true;
    } else if (language->is_boolean()) {
        paths.chinese = language->get<bool>();
    } else {
        return false;
    }
    return true;
}

// A folder the machine policy presets, in place of `target`, when it holds its tool; one that does
// not is logged and left aside.
void presetFolder(AppLog& log, const std::optional<QString>& preset, bool (*holdsTool)(const QString&),
                  const char* policyName, QString& target) {
    if (!preset)
        return;
    if (holdsTool(*preset)) {
        target = *preset;
        return;
    }
    log.warning(QString::fromUtf8(settings::log_lines::kPolicyFolderWithoutTool)
                    .arg(QLatin1String(policyName), *preset));
}

void presetFromPolicy(SavedPathSettings& paths, const MachinePolicy& policy, AppLog& log) {
    namespace names = machine_policy_names;
    presetFolder(log, policy.managerToolFolder, &ToolFolders::holdsManagerTool, names::kManagerToolFolder,
                 paths.managerToolFolder);
    presetFolder(log, policy.openVpnFolder, &ToolFolders::holdsOpenVpnClient, names::kOpenVpnFolder,
                 paths.openVpnFolder);
    presetFolder(log, policy.vncViewerFolder, &ToolFolders::holdsVncViewer, names::kVncViewerFolder,
                 paths.vncViewerFolder);
    if (policy.chinese)
        paths.chinese = *policy.chinese;
}

} // namespace

PathLoadResult loadPathSettings(SavedPathSettings& paths, const MachinePolicy& policy,
                                platform::Platform& platform, AppLog& log) {
    try {
        const QString path = settings::json_file::parameterFilePath(kPathFile);
        if (QFileInfo::exists(path)) {
            if (!readPathFile(paths, path)) {
                log.error(QString::fromUtf8(settings::log_lines::kPathFileUnreadable));
                presetFromPolicy(paths, policy, log);
                return PathLoadResult::Failed;
            }
            presetFromPolicy(paths, policy, log);
            if (!ToolFolders::holdsManagerTool(paths.managerToolFolder))
                paths.managerToolFolder = ToolFolders::managerToolFolderFromRegistry(platform, log);
            if (!ToolFolders::holdsVncViewer(paths.vncViewerFolder))
                paths.vncViewerFolder = workingDirectoryJoined("vnc");
            if (!ToolFolders::holdsOpenVpnClient(paths.openVpnFolder))
                paths.openVpnFolder = workingDirectoryJoined("vpn");
        } else {
            paths.managerToolFolder = ToolFolders::managerToolFolderFromRegistry(platform, log);
            paths.vncViewerFolder = workingDirectoryJoined("vnc");
            paths.openVpnFolder = workingDirectoryJoined("vpn");
            presetFromPolicy(paths, policy, log);
        }
        savePathSettings(paths, log);
        return ToolFolders::holdsOpenVpnClient(paths.openVpnFolder) ? PathLoadResult::Ready
                                                                    : PathLoadResult::OpenVpnMissing;
    } catch (const std::exception&) {
        log.error(QString::fromUtf8(settings::log_lines::kPathFileUnreadable));
        return PathLoadResult::Failed;
    }
}

bool savePathSettings(const SavedPathSettings& paths, AppLog& log) {
    try {
        Json settings = Json::object();
        settings["Ornith Path"] = paths.managerToolFolder.toStdString();
        settings["VPN Path"] = paths.openVpnFolder.toStdString();
        settings["VNC Path"] = paths.vncViewerFolder.toStdString();
        settings["language"] = paths.chinese;
        if (settings::json_file::writeFileAtomically(settings::json_file::parameterFilePath(kPathFile),
                                                     Json::array({settings})))
            return true;
    } catch (const std::exception&) {
    }
    log.error(QString::fromUtf8(settings::log_lines::kFoldersNotSaved));
    return false;
}

bool saveLanguage(SavedPathSettings& paths, AppLog& log, bool chinese) {
    paths.chinese = chinese;
    return savePathSettings(paths, log);
}

void forgetOpenVpnFolder(SavedPathSettings& paths) {
    paths.openVpnFolder.clear();
}

const FolderChooserTexts& folderChooserTexts(FolderChooser which) {
    static const MessagePair title{"选择文件夹", "Choose Folder"};
    static const MessagePair managerToolBad{"Ornith 路径错误", "Ornith Root Path Error"};
    static const MessagePair vpnBad{"VPN 路径错误", "VPN Root Path Error"};
    static const MessagePair vpnMissing{"请选择 VPN 路径", "Please Select VPN Root Path"};
    static const FolderChooserTexts managerTool{
        title, managerToolBad, {"请设置 Ornith 路径", "Please Select Ornith Root Path"}};
    static const FolderChooserTexts managerToolAtLogin{
        title, managerToolBad, {"请选择 Ornith 路径", "Please Select Ornith Root Path"}};
    // The connection panel's OpenVPN chooser has always carried a trailing blank in its English title.
    static const FolderChooserTexts openVpn{{"选择文件夹", "Choose Folder "}, vpnBad, vpnMissing};
    static const FolderChooserTexts openVpnAtLogin{title, vpnBad, vpnMissing};
    static const FolderChooserTexts vnc{{"选择文件夹", "Select path"},
                                        {"VNC 路径错误", "VNC Root Path Error"},
                                        {"选择 VNC 路径", "Please Select VNC Root Path"}};
    switch (which) {
    case FolderChooser::ManagerTool:
        return managerTool;
    case FolderChooser::ManagerToolAtLogin:
        return managerToolAtLogin;
    case FolderChooser::OpenVpn:
        return openVpn;
    case FolderChooser::OpenVpnAtLogin:
        return openVpnAtLogin;
    case FolderChooser::VncViewer:
        break;
    }
    return vnc;
}

FolderChoice applyFolderChoice(SavedPathSettings& paths, AppLog& log, FolderChooser which,
                               const QString& chosenFolder) {
    const FolderChooserTexts& texts = folderChooserTexts(which);
    FolderChoice choice;
    try {
        if (chosenFolder.isEmpty() || !QFileInfo(chosenFolder).isDir()) {
            choice.lineEditText = pick(texts.badFolder, paths.chinese);
            return choice;
        }
        bool (*check)(const QString&) = nullptr;
        QString* target = nullptr;
        switch (which) {
        case FolderChooser::ManagerTool:
        case FolderChooser::ManagerToolAtLogin:
            check = &ToolFolders::holdsManagerTool;
            target = &paths.managerToolFolder;
            break;
        case FolderChooser::OpenVpn:
        case FolderChooser::OpenVpnAtLogin:
            check = &ToolFolders::holdsOpenVpnClient;
            target = &paths.openVpnFolder;
            break;
        case FolderChooser::VncViewer:
            check = &ToolFolders::holdsVncViewer;
            target = &paths.vncViewerFolder;
            break;
        }
        if (!check(chosenFolder)) {
            choice.lineEditText = pick(texts.toolMissing, paths.chinese);
            return choice;
        }
        *target = QDir::fromNativeSeparators(chosenFolder);
        savePathSettings(paths, log);
        choice.stored = true;
        choice.lineEditText = *target;
    } catch (const std::exception&) {
        choice.stored = false;
        choice.lineEditText = pick(texts.badFolder, paths.chinese);
    }
    return choice;
}

} // namespace settings
