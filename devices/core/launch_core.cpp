#include "launch_core.h"

#include "app_log.h"
#include "devices_log_lines.h"
#include "platform.h"
#include "start_failure_text.h"
#include "trusted_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <QtEndian>
#include <filesystem>
#include <system_error>

namespace devices {

namespace {
constexpr MessagePair kSetManagerToolFolder{"请设置Ornith路径", "Please set Ornith path"};
constexpr MessagePair kSetVncPath{"请设置VNC Viewer路径", "Please set the VNC Viewer path"};
constexpr MessagePair kVncNotFound{"未找到 Vncviewer.exe", "Vncviewer.exe is not found"};

// A part beyond this magnitude puts the address far outside 32 bits whatever the other parts are,
// and keeps every product and sum of the formula inside 64 bits.
constexpr qint64 kPartLimit = qint64(1) << 36;

// A whole decimal number: an optional sign and ASCII digits, nothing else.
bool readWholeNumber(const QString& text, qint64* value, bool* huge) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 magnitude = 0;
    *huge = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        if (!*huge) {
            magnitude = magnitude * 10 + (c.unicode() - '0');
            if (magnitude > kPartLimit)
                *huge = true;
        }
    }
    *value = negative ? -magnitude : magnitude;
    return true;
}

QString inFolder(const QString& folder, const QString& fileName) {
    return folder + QLatin1Char('/') + fileName;
}

// True, with the log line, when others than administrators may change `path`.
bool refuseUntrusted(ProcessLauncher& launcher, const QString& path, AppLog& log) {
    const QString why = launcher.untrustedReason(path);
    if (why.isEmpty())
        return false;
    log.error(QString::fromUtf8(devices::log_lines::kToolUntrusted).arg(why));
    return true;
}
} // namespace

QString managerToolName() {
    return QString::fromStdString(platform::imageName("RORuzadiz"));
}

QString vncViewerName() {
    return QString::fromStdString(platform::imageName("vncviewer"));
}

QString modeWord(CommandFlag mode) {
    switch (mode) {
    case kUpload:
        return QStringLiteral("UPLOAD");
    case kNetworkPort:
        return QStringLiteral("NETWORKPORT");
    default:
        return QStringLiteral("DOWNLOAD");
    }
}

CommandFlag commandFlagForColumn(int column) {
    if (column == 3)
        return kUpload;
    if (column == 5)
        return kNetworkPort;
    return kDownload;
}

DeviceAddress formDeviceAddress(const QStringList& ipParts) {
    DeviceAddress address;
    if (ipParts.size() < 4)
        return address;
    qint64 sum = 0;
    bool huge = false;
    for (int i = 0; i < 4; ++i) {
        qint64 part = 0;
        bool partHuge = false;
        if (!readWholeNumber(ipParts.at(i), &part, &partHuge))
            return address;
        huge = huge || partHuge;
        sum += part * (qint64(1) << (8 * i));
    }
    address.numeric = true;
    address.fits = !huge && sum >= 0 && sum <= qint64(0xFFFFFFFFu);
    address.value = address.fits ? quint32(sum) : 0;
    return address;
}

QByteArray paraDatBytes(quint32 address) {
    QByteArray bytes(16, '\0');
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(1, p);
    qToLittleEndian<quint32>(address, p + 4);
    qToLittleEndian<quint16>(0x5555, p + 8);
    qToLittleEndian<quint16>(1, p + 10);
    qToLittleEndian<quint32>(115200, p + 12);
    return bytes;
}

bool writeParaDat(const QString& folder, const QByteArray& bytes, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("the suite folder is not set"));
    // A new file of a name of its own in the suite folder, put in the place of "Para.dat": whatever
    // stands there, a planted link included, is removed rather than written through (QSaveFile
    // follows a link and writes into the file it points at), and the rename never replaces a name
    // that appeared meanwhile.
    const QString target = inFolder(folder, QStringLiteral("Para.dat"));
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    // The tool reads it whatever account runs it, as a file written plainly would let it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    file.close();
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(target))
        return fail(QStringLiteral("cannot replace ") + target);
    if (!file.rename(target))
        return fail(file.errorString());
    file.setAutoRemove(false); // it is Para.dat now
    return true;
}

bool ProcessLauncher::isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

bool ProcessLauncher::exists(const QString& path) {
    return QFileInfo::exists(path);
}

QString PlatformLauncher::untrustedReason(const QString& path) {
    return ::untrustedReason(m_platform, path);
}

bool PlatformLauncher::startDetached(const QString& program, const QStringList& arguments,
                                     const QString& workingDirectory) {
    std::vector<std::string> items;
    for (const QString& argument : arguments)
        items.push_back(argument.toStdString());
    return m_platform.startDetached(QDir::toNativeSeparators(program).toStdString(), items,
                                    QDir::toNativeSeparators(workingDirectory).toStdString());
}

platform::StartFailure PlatformLauncher::lastStartFailure() const {
    return platform::lastStartFailure();
}

QString launchMessage(LaunchOutcome outcome, bool chinese) {
    switch (outcome) {
    case LaunchOutcome::Started:
    case LaunchOutcome::BadAddress:
        return QString();
    case LaunchOutcome::FolderNotSet:
        return pick(kSetManagerToolFolder, chinese);
    case LaunchOutcome::Untrusted:
        return pick(kUntrustedToolFolder, chinese);
    case LaunchOutcome::ToolVanished:
        return managerToolName() + (chinese ? QStringLiteral(" 不存在") : QStringLiteral(" Is not Exist"));
    case LaunchOutcome::ToolFailed:
        break;
    }
    return managerToolName() + (chinese ? QStringLiteral("不存在") : QStringLiteral("Is not Exist"));
}

LaunchOutcome startManagerTool(const QStringList& ipParts, CommandFlag mode, const QString& managerToolFolder,
                               const QString& workingDirectory, AppLog& log, ProcessLauncher& launcher) {
    const DeviceAddress address = formDeviceAddress(ipParts);
    if (!address.numeric)
        return LaunchOutcome::BadAddress;

    const QString tool = inFolder(managerToolFolder, managerToolName());
    // Checked before "Para.dat" is written: an elevated write into a folder a user controls can be
    // sent elsewhere by a link the user put there.
    if (!managerToolFolder.isEmpty() && launcher.isFolder(managerToolFolder) &&
        refuseUntrusted(launcher, managerToolFolder, log))
        return LaunchOutcome::Untrusted;

    QString why;
    if (!address.fits || !writeParaDat(managerToolFolder, paraDatBytes(address.value), &why)) {
        log.error(QString::fromUtf8(devices::log_lines::kParaFileNotWritten));
        // A parameter file of an earlier launch would send the tool to that other device.
        if (!managerToolFolder.isEmpty())
            QFile::remove(inFolder(managerToolFolder, QStringLiteral("Para.dat")));
    }

    if (managerToolFolder.isEmpty() || !launcher.isFolder(managerToolFolder) || !launcher.exists(tool))
        return LaunchOutcome::FolderNotSet;
    if (!launcher.exists(tool))
        return LaunchOutcome::ToolVanished;
    if (refuseUntrusted(launcher, tool, log))
        return LaunchOutcome::Untrusted;
    if (!launcher.startDetached(tool, {modeWord(mode)}, workingDirectory)) {
        log.error(startFailureLogLine(QDir::toNativeSeparators(tool), launcher.lastStartFailure()));
        return LaunchOutcome::ToolFailed;
    }
    return LaunchOutcome::Started;
}

QString vncMessage(VncOutcome outcome, bool chinese) {
    switch (outcome) {
    case VncOutcome::Started:
        return QString();
    case VncOutcome::NotFound:
        return pick(kSetVncPath, chinese);
    case VncOutcome::Untrusted:
        return pick(kUntrustedToolFolder, chinese);
    case VncOutcome::StartFailed:
        break;
    }
    return pick(kVncNotFound, chinese);
}

VncOutcome startVncViewer(const QString& vncPath, const QString& workingDirectory, AppLog& log,
                          ProcessLauncher& launcher) {
    const QString viewer = inFolder(vncPath, vncViewerName());
    if (vncPath.isEmpty() || !launcher.exists(viewer))
        return VncOutcome::NotFound;
    if (refuseUntrusted(launcher, viewer, log))
        return VncOutcome::Untrusted;
    if (!launcher.startDetached(viewer, {}, workingDirectory)) {
        log.error(startFailureLogLine(QDir::toNativeSeparators(viewer), launcher.lastStartFailure()));
        return VncOutcome::StartFailed;
    }
    return VncOutcome::Started;
}

} // namespace devices
