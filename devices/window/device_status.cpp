#include "device_status.h"

#include "app_context.h"
#include "device_views.h"
#include "devices_log_lines.h"
#include "main_window_ui.h"
#include "status_query.h"
#include "view_models.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace devices {

namespace {

class WindowStatusView final : public service::status_query::StatusQueryView {
public:
    explicit WindowStatusView(AppContext& ctx) : m_ctx(ctx) {}

    void setUserLabel(const QString& text) override { m_ctx.window.ui->userInfoLabel->setText(text); }
    void showMessage(const MessagePair& message) override {
        m_ctx.window.ui->userMessageLabel->setText(pick(message, m_ctx.paths.chinese));
    }
    void prepareForReply() override {
        if (!m_ctx.devices.listViewShown)
            return;
        layout::MainWindowUi& ui = *m_ctx.window.ui;
        ui.deviceCards->hide();
        ui.deviceList->show();
        ui.searchButton->show();
        ui.searchEdit->show();
        devices::listModel(ui).clearContents();
    }
    void redraw() override {
        if (m_ctx.devices.listViewShown)
            showListView(m_ctx);
        else
            showCardView(m_ctx);
    }

private:
    AppContext& m_ctx;
};

} // namespace

bool queryDeviceStatus(AppContext& ctx, const LoginAccount& account,
                       const std::optional<QString>& loginTime) {
    ctx.session.chooseRegion(ctx.deployment, ctx.window.ui->regionCombo->currentIndex());
    WindowStatusView view(ctx);
    return service::status_query::runStatusQuery(
        ctx.session.service(ctx.deployment, ctx.installRoot, ctx.timings.network), ctx.log, view, account,
        loginTime, ctx.devices.records);
}

void refreshDevices(AppContext& ctx) {
    ctx.window.ui->signOutPanel->hide();
    const bool ok = ctx.session.account && queryDeviceStatus(ctx, *ctx.session.account, std::nullopt);
    if (!ok) {
        ctx.window.ui->userMessageLabel->setText(
            pick(service::status_query::kUpdateFailed, ctx.paths.chinese));
        ctx.log.error(QString::fromUtf8(devices::log_lines::kStatusReplyUnreadable));
    }
}

} // namespace devices
