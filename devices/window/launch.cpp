#include "launch.h"

#include "app_context.h"
#include "device_records.h"
#include "devices_log_lines.h"
#include "launch_core.h"
#include "main_window_ui.h"

#include <QFrame>
#include <QLabel>
#include <QTableView>
#include <QVariant>

namespace devices {

void launchFromList(AppContext& ctx) {
    ctx.window.ui->signOutPanel->hide();
    const QModelIndex current = ctx.window.ui->deviceList->currentIndex();
    const QVariant ip = current.siblingAtColumn(0).data();
    if (!ip.isValid()) {
        ctx.log.error(QString::fromUtf8(devices::log_lines::kListLaunchFailed));
        return;
    }
    const QStringList ipParts = ip.toString().split(QLatin1Char('.'));
    if (ipParts.size() < 4) {
        // English in both languages here, unlike the card view.
        ctx.window.ui->userMessageLabel->setText(QStringLiteral("Please Check IP Message"));
        return;
    }
    if (!launchManagerTool(ctx, ipParts, devices::commandFlagForColumn(current.column())))
        ctx.log.error(QString::fromUtf8(devices::log_lines::kListLaunchFailed));
}

void launchFromCard(AppContext& ctx) {
    ctx.window.ui->signOutPanel->hide();
    const QModelIndex current = ctx.window.ui->deviceCards->currentIndex();
    const int record = current.row() * 3 + current.column();
    if (!current.isValid() || record >= ctx.devices.records.size() ||
        ctx.devices.records.at(record).size() <= device_models::kVirtualIp) {
        ctx.log.error(QString::fromUtf8(devices::log_lines::kCardLaunchFailed));
        return;
    }
    const QStringList ipParts =
        ctx.devices.records.at(record).at(device_models::kVirtualIp).split(QLatin1Char('.'));
    if (ipParts.size() < 4) {
        ctx.window.ui->userMessageLabel->setText(pick(devices::kCheckIpMessage, ctx.paths.chinese));
        return;
    }
    if (!launchManagerTool(ctx, ipParts, devices::kDownload))
        ctx.log.error(QString::fromUtf8(devices::log_lines::kCardLaunchFailed));
}

bool launchManagerTool(AppContext& ctx, const QStringList& ipParts, devices::CommandFlag mode) {
    devices::PlatformLauncher launcher(ctx.platform);
    const devices::LaunchOutcome outcome = devices::startManagerTool(
        ipParts, mode, ctx.paths.managerToolFolder, ctx.installRoot, ctx.log, launcher);
    if (outcome == devices::LaunchOutcome::BadAddress)
        return false;
    ctx.window.ui->userMessageLabel->setText(devices::launchMessage(outcome, ctx.paths.chinese));
    return true;
}

void launchVncViewer(AppContext& ctx) {
    ctx.window.ui->signOutPanel->hide();
    devices::PlatformLauncher launcher(ctx.platform);
    const devices::VncOutcome outcome =
        devices::startVncViewer(ctx.paths.vncViewerFolder, ctx.installRoot, ctx.log, launcher);
    ctx.window.ui->userMessageLabel->setText(devices::vncMessage(outcome, ctx.paths.chinese));
}

} // namespace devices
