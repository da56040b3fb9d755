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

void launchFromList(AppContext& ctx) {
    ctx.ui->confirmframe->hide();
    const QModelIndex current = ctx.ui->tableWidget->currentIndex();
    const QVariant ip = current.siblingAtColumn(0).data();
    if (!ip.isValid()) {
        ctx.log.error(QString::fromUtf8(devices_log_lines::kListLaunchFailed));
        return;
    }
    const QStringList ipParts = ip.toString().split(QLatin1Char('.'));
    if (ipParts.size() < 4) {
        // English in both languages here, unlike the card view.
        ctx.ui->errorlabel_2->setText(QStringLiteral("Please Check IP Message"));
        return;
    }
    if (!launchManagerTool(ctx, ipParts, devices::commandFlagForColumn(current.column())))
        ctx.log.error(QString::fromUtf8(devices_log_lines::kListLaunchFailed));
}

void launchFromCard(AppContext& ctx) {
    ctx.ui->confirmframe->hide();
    const QModelIndex current = ctx.ui->view_tableWidget->currentIndex();
    const int record = current.row() * 3 + current.column();
    if (!current.isValid() || record >= ctx.deviceRecords.size() ||
        ctx.deviceRecords.at(record).size() <= devices::kVirtualIp) {
        ctx.log.error(QString::fromUtf8(devices_log_lines::kCardLaunchFailed));
        return;
    }
    const QStringList ipParts = ctx.deviceRecords.at(record).at(devices::kVirtualIp).split(QLatin1Char('.'));
    if (ipParts.size() < 4) {
        ctx.ui->errorlabel_2->setText(pick(devices::kCheckIpMessage, ctx.chinese));
        return;
    }
    if (!launchManagerTool(ctx, ipParts, devices::kDownload))
        ctx.log.error(QString::fromUtf8(devices_log_lines::kCardLaunchFailed));
}

bool launchManagerTool(AppContext& ctx, const QStringList& ipParts, int commandFlag) {
    devices::PlatformLauncher launcher(ctx.platform);
    const devices::LaunchOutcome outcome = devices::startManagerTool(
        ipParts, commandFlag, ctx.managerToolFolder, ctx.installRoot, ctx.log, launcher);
    if (outcome == devices::LaunchOutcome::BadAddress)
        return false;
    ctx.ui->errorlabel_2->setText(devices::launchMessage(outcome, ctx.chinese));
    return true;
}

void launchVncViewer(AppContext& ctx) {
    ctx.ui->confirmframe->hide();
    devices::PlatformLauncher launcher(ctx.platform);
    const devices::VncOutcome outcome =
        devices::startVncViewer(ctx.vncViewerFolder, ctx.installRoot, launcher);
    ctx.ui->errorlabel_2->setText(devices::vncMessage(outcome, ctx.chinese));
}
