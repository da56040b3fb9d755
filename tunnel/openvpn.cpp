#include "openvpn.h"

#include "app_context.h"
#include "platform.h"
#include "step_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Diagnostics that only a console would show; the shipped program has none.
void consoleDiagnostic(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

QString forwardSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Ends every process of the image name through the platform (taskkill on Windows), followed by the
// elevated-start pause when the request was accepted.
void endByImageName(AppContext& ctx, const QString& imageName) {
    if (ctx.platform.endProcessesByImageName(imageName.toStdString()))
        step_wait::pause(ctx.timings.afterElevatedStart);
    else
        consoleDiagnostic("killcmd error");
}

} // namespace

QString systemImageName(const char* baseName) {
    return QString::fromStdString(platform::imageName(baseName));
}

namespace OpenVPN {

void RunAsAdmin(AppContext& ctx, const QStringList& command, bool show) {
    if (command.isEmpty())
        return;
    const QString program = command.first();
    const QString parameters = command.mid(1).join(QLatin1Char(' '));
    const auto mode = show ? platform::WindowMode::ShownNormally : platform::WindowMode::Hidden;
    if (ctx.platform.startElevated(program.toStdString(), parameters.toStdString(), mode))
        step_wait::pause(ctx.timings.afterElevatedStart);
    else
        consoleDiagnostic("RunAsAdmin error");
}

bool check_exsit(AppContext& ctx, const QString& imageName) {
    const auto found = ctx.platform.isProcessRunning(imageName.toStdString());
    if (!found.ok) {
        consoleDiagnostic("check_exsit error");
        return false;
    }
    return found.value;
}

void killStep(AppContext& ctx) {
    for (const char* base : {"openvpn-gui", "openvpn"}) {
        const QString image = systemImageName(base);
        if (OpenVPN::check_exsit(ctx, image))
            endByImageName(ctx, image);
    }
}

StartCommand startCommand(const QString& installRoot, const QString& root) {
    StartCommand cmd;
    const QDir install(installRoot.isEmpty() ? QDir::currentPath() : installRoot);
    cmd.logPath = forwardSlashes(install.absoluteFilePath(QStringLiteral("openvpn.log")));
    const QDir vpnRoot(forwardSlashes(root));
    cmd.configPath = forwardSlashes(vpnRoot.absoluteFilePath(QStringLiteral("config/client.ovpn")));
    cmd.executable =
        forwardSlashes(vpnRoot.absoluteFilePath(QStringLiteral("bin/") + systemImageName("openvpn")));
    cmd.parameters = QStringLiteral("--log-append \"%1\" --config \"%2\"").arg(cmd.logPath, cmd.configPath);
    return cmd;
}

bool DoConnect(AppContext& ctx, const QString& root, qint64* logSizeAtStart) {
    const StartCommand cmd = startCommand(ctx.installRoot, root);
    try {
        killStep(ctx);
    } catch (const std::exception&) {
        consoleDiagnostic("DoConnect error");
    }
    step_wait::pause(ctx.timings.afterKillStep);

    QFileInfo log(cmd.logPath);
    if (log.exists() && log.size() > kLogLimitBeforeStart && !QFile::remove(cmd.logPath))
        consoleDiagnostic("Delete openvpn.log error");

    if (!QFileInfo::exists(cmd.executable))
        return false;

    try {
        if (logSizeAtStart) {
            log.refresh();
            *logSizeAtStart = log.exists() ? log.size() : 0;
        }
        RunAsAdmin(ctx, {cmd.executable, cmd.parameters});
    } catch (const std::exception&) {
        consoleDiagnostic("DoConnect error");
    }
    return true;
}

void DoDisconnect(AppContext& ctx) {
    try {
        killStep(ctx);
    } catch (const std::exception&) {
        consoleDiagnostic("DoDisconnect error");
    }
}

} // namespace OpenVPN

bool check_exsit(AppContext& ctx, const QString& imageName, bool countFlag) {
    step_wait::pause(ctx.timings.processEnumeration);
    const auto names = ctx.platform.processImageNames();
    if (!names.ok) {
        ctx.log.error(
            QStringLiteral("check_exsit %1  %2").arg(imageName, QString::fromStdString(names.error)));
        return false;
    }
    const std::string wanted = imageName.toStdString();
    const auto count = std::count(names.value.begin(), names.value.end(), wanted);
    return countFlag ? count > 1 : count >= 1;
}

void killexe(AppContext& ctx, const QString& imageName) {
    if (check_exsit(ctx, imageName))
        endByImageName(ctx, imageName);
}
