#include "connection_panel.h"

#include "app_context.h"
#include "connect_progress.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "messages.h"
#include "openvpn.h"
#include "openvpn_log.h"
#include "status_indicator.h"
#include "step_wait.h"
#include "tunnel_log_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <exception>
#include <stdexcept>

namespace tunnel {

namespace {

// A log larger than this is rotated once it has been shown.
constexpr qint64 kLogLimitAfterShow = 1000000;

// The window's share of a start or a stop.
class WindowConnectionView final : public ConnectionView {
public:
    explicit WindowConnectionView(AppContext& ctx) : m_ctx(ctx) {
        if (!ctx.window.ui)
            throw std::runtime_error("the window is not built");
    }
    void showMessage(const QString& text) override { m_ctx.window.ui->userMessageLabel->setText(text); }
    void setBarVisible(bool visible) override { m_ctx.window.ui->connectProgressBar->setVisible(visible); }
    void setBarValue(int value) override { m_ctx.window.ui->connectProgressBar->setValue(value); }
    void showIndicator(bool connected) override { showTunnelState(m_ctx, connected); }
    void refreshLog() override { showOpenVpnLog(m_ctx); }

private:
    AppContext& m_ctx;
};

QString errorText(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void showOpenVpnLog(AppContext& ctx) {
    QListWidget* list = ctx.window.ui->openVpnLogView;
    list->clear();
    // What this start's OpenVPN wrote, its newest part when that is more than one read takes.
    const LogRead read = readLogLines(ctx.platform, ctx.tunnel.logPath, ctx.tunnel.logSizeAtStart);
    if (read.utf8Failed)
        ctx.log.warning(QString::fromUtf8(log_lines::kLogViewUtf8Unreadable).arg(read.utf8Error));
    if (read.ok) {
        // One call and one item height for all: a log of ten thousand lines fills in milliseconds.
        list->setUniformItemSizes(true);
        list->addItems(read.lines);
    } else {
        ctx.log.error(QString::fromUtf8(log_lines::kLogViewAnsiUnreadable).arg(read.legacyError));
    }
    list->scrollToBottom();

    const QFileInfo log(ctx.tunnel.logPath);
    QString error;
    if (log.exists() && log.size() > kLogLimitAfterShow) {
        if (rotateLog(ctx.tunnel.logPath, openVpnRunning(ctx.tunnel), &error))
            ctx.tunnel.logSizeAtStart = 0; // what OpenVPN writes from now on starts the file
        else
            ctx.log.error(QString::fromUtf8(log_lines::kLogViewRotateFailed).arg(error));
    }
}

void toggleConnectionPanel(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    ui.signOutPanel->hide();
    const bool listViewShown = !ui.deviceList->isHidden();
    if (ui.connectionPanel->isHidden()) {
        ui.connectionPanel->show();
        ui.connectProgressBar->hide();
        ui.managerToolFolderEdit->setText(ctx.paths.managerToolFolder);
        ui.openVpnFolderEdit->setText(ctx.paths.openVpnFolder);
        ui.vncFolderEdit->setText(ctx.paths.vncViewerFolder);
        if (listViewShown) {
            ui.searchEdit->hide();
            ui.searchButton->hide();
        }
        try {
            showOpenVpnLog(ctx);
            showTunnelState(ctx, ctx.tunnel.shared.tunnelUp);
        } catch (const std::exception& e) {
            ctx.log.error(QString::fromUtf8(log_lines::kLogPanelFailed).arg(errorText(e)));
        }
    } else {
        ui.connectionPanel->hide();
        if (listViewShown) {
            ui.searchEdit->show();
            ui.searchButton->show();
        }
    }
}

void connectTunnelOnWindow(AppContext& ctx) {
    ensureProgressTimer(ctx);
    WindowConnectionView view(ctx);
    runConnect(ctx, view);
}

void checkConnectProgressOnWindow(AppContext& ctx) {
    try {
        WindowConnectionView view(ctx);
        runConnectProgressTick(ctx, view);
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromUtf8(log_lines::kProcessQueryFailed) + errorText(e));
    }
}

void disconnectTunnelOnWindow(AppContext& ctx) {
    try {
        WindowConnectionView view(ctx);
        runDisconnect(ctx, view);
    } catch (const std::exception&) {
        ctx.log.error(QString::fromUtf8(log_lines::kDisconnectFailed));
    }
}

void bindConnectProgressTick(AppContext& ctx, QTimer* timer, QObject* context) {
    QObject::connect(timer, &QTimer::timeout, context, [&ctx] {
        // A timeout during a step's wait (the tick's own verification included) is passed over: the
        // next one, at most an interval later, runs the tick once the step has ended.
        if (!step_wait::waiting())
            checkConnectProgressOnWindow(ctx);
    });
}

QTimer* ensureProgressTimer(AppContext& ctx) {
    if (!ctx.tunnel.connectProgressTimer) {
        ctx.tunnel.connectProgressTimer = new QTimer(ctx.window.main);
        bindConnectProgressTick(ctx, ctx.tunnel.connectProgressTimer, ctx.tunnel.connectProgressTimer);
    }
    return ctx.tunnel.connectProgressTimer;
}

} // namespace tunnel
