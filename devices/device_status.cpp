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

namespace {

class WindowStatusView final : public status_query::StatusQueryView {
public:
    explicit WindowStatusView(AppContext& ctx) : m_ctx(ctx) {}

    int currentRegionIndex() override { return m_ctx.ui->serverLocationComb->currentIndex(); }
    void setUserLabel(const QString& text) override { m_ctx.ui->userinfolabel->setText(text); }
    void showMessage(const MessagePair& message) override {
        m_ctx.ui->errorlabel_2->setText(pick(message, m_ctx.chinese));
    }
    void prepareForReply() override {
        if (!m_ctx.listViewShown)
            return;
        MainWindowUi& ui = *m_ctx.ui;
        ui.view_tableWidget->hide();
        ui.tableWidget->show();
        ui.SearchButton->show();
        ui.SearchlineEdit->show();
        devices::listModel(ui).clearContents();
    }
    void redraw() override {
        if (m_ctx.listViewShown)
            showListView(m_ctx);
        else
            showCardView(m_ctx);
    }

private:
    AppContext& m_ctx;
};

} // namespace

bool queryDeviceStatus(AppContext& ctx, const QString& group, const QString& user, const QString& password,
                       const std::optional<QString>& loginTime) {
    WindowStatusView view(ctx);
    return status_query::runStatusQuery(ctx, view, group, user, password, loginTime);
}

void refreshDevices(AppContext& ctx) {
    ctx.ui->confirmframe->hide();
    const QStringList& account = ctx.loginAccount;
    const bool ok = account.size() >= 3 &&
                    queryDeviceStatus(ctx, account.at(0), account.at(1), account.at(2), std::nullopt);
    if (!ok) {
        ctx.ui->errorlabel_2->setText(pick(status_query::kUpdateFailed, ctx.chinese));
        ctx.log.error(QString::fromUtf8(devices_log_lines::kStatusReplyUnreadable));
    }
}
