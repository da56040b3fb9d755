#include "tool_folders.h"

#include "app_log.h"
#include "platform.h"
#include "settings_log_lines.h"

#include <QDir>
#include <QFileInfo>

namespace settings {

const char* const ToolFolders::kSuiteProgramName = "Brastel Ornith.exe";

namespace {
bool holds(const QString& folder, const QString& relativePath) {
    // Joining a file name to an empty folder would name a file in the working directory instead.
    if (folder.isEmpty())
        return false;
    return QFileInfo::exists(QDir(folder).filePath(relativePath));
}
} // namespace

QString ToolFolders::managerName() {
    return QString::fromStdString(platform::imageName("RORuzadiz"));
}

QString ToolFolders::vncViewerName() {
    return QString::fromStdString(platform::imageName("vncviewer"));
}

QString ToolFolders::openVpnRelative() {
    return QStringLiteral("bin/") + QString::fromStdString(platform::imageName("openvpn"));
}

bool ToolFolders::holdsManagerTool(const QString& folder) {
    return holds(folder, managerName());
}

bool ToolFolders::holdsVncViewer(const QString& folder) {
    return holds(folder, vncViewerName());
}

bool ToolFolders::holdsOpenVpnClient(const QString& folder) {
    return holds(folder, openVpnRelative());
}

QString ToolFolders::managerToolFolderFromRegistry(platform::Platform& platform, AppLog& log) {
    const auto value = platform.machineClassesDefaultValue("Ornith.Document\\shell\\open\\command");
    if (!value.ok) {
        log.error(QString::fromUtf8(settings::log_lines::kManagerToolRegistryFailed)
                      .arg(QString::fromStdString(value.error)));
        return QString();
    }
    // The value is the command line that opens the suite's documents, e.g.
    // "C:\Program Files\Brastel\Brastel ManagerTool.exe" "%1": the folder ends one character (the
    // separator) before the program's name.
    const QString command = QString::fromStdString(value.value);
    const int at = command.indexOf(QString::fromUtf8(kSuiteProgramName));
    QString candidate = at < 0 ? command : command.left(std::max(at - 1, 0));
    // A command line whose program path is quoted starts with the quotation mark, which is no part
    // of the folder.
    if (candidate.startsWith(QLatin1Char('"')))
        candidate.remove(0, 1);
    return holdsManagerTool(candidate) ? candidate : QString();
}

} // namespace settings
