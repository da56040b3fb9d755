/*
 * Draws the tunnel's current diagnosis as a label over the log view. installDiagnosisBanner
 * creates it hidden and puts a callback into ctx.tunnel.diagnosisChanged, through which
 * showTunnelDiagnosis redraws it from the texts held in ctx.tunnel. Both find the label by its
 * object name, so no pointer to it is stored.
 */
#include "diagnosis_banner.h"

#include "app_context.h"
#include "main_window_ui.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <algorithm>

namespace tunnel {

namespace {

const QString kObjectName = QStringLiteral("tunnelDiagnosisLabel");

QLabel* banner(const WindowParts& window) {
    if (!window.ui || !window.ui->connectionPanel)
        return nullptr;
    return window.ui->connectionPanel->findChild<QLabel*>(kObjectName);
}

} // namespace

QLabel* installDiagnosisBanner(AppContext& ctx) {
    if (QLabel* existing = banner(ctx.window))
        return existing;
    if (!ctx.window.ui || !ctx.window.ui->connectionPanel || !ctx.window.ui->openVpnLogView)
        return nullptr;
    auto* label = new QLabel(ctx.window.ui->connectionPanel);
    label->setObjectName(kObjectName);
    // Over the oldest lines of the log view, which scrolls to its newest at the bottom.
    const QRect log = ctx.window.ui->openVpnLogView->geometry();
    label->setGeometry(QRect(log.left(), log.top(), log.width(), log.height() / 10));
    label->setWordWrap(true);
    label->setMargin(6);
    // Log lines can contain angle brackets, which must appear as written and not be taken for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("background-color: rgb(255, 244, 206); color: rgb(150, 0, 0);"));
    label->hide();
    ctx.tunnel.diagnosisChanged = [&ctx] {
        showTunnelDiagnosis(ctx);
    };
    return label;
}

void showTunnelDiagnosis(AppContext& ctx) {
    QLabel* label = banner(ctx.window);
    if (!label)
        return;
    const QString text = ctx.paths.chinese ? ctx.tunnel.diagnosisChinese : ctx.tunnel.diagnosisEnglish;
    // An empty text in the chosen language counts as no diagnosis, even when evidence is present.
    if (text.isEmpty()) {
        label->clear();
        label->setToolTip(QString());
        label->hide();
        return;
    }
    // What it was drawn from goes under it: OpenVPN's lines, the system's reason, the clashing network.
    const QString evidence = ctx.tunnel.diagnosisEvidence.join(QLatin1Char('\n'));
    label->setText(evidence.isEmpty() ? text : text + QLatin1Char('\n') + evidence);
    label->setToolTip(evidence);
    const QRect log = ctx.window.ui->openVpnLogView->geometry();
    // As tall as the wrapped text needs, up to half the log view: in a view 300 high, text needing
    // 200 gets 150. The tool tip still holds the whole evidence.
    label->setGeometry(log.left(), log.top(), log.width(),
                       std::min(label->heightForWidth(log.width()), log.height() / 2));
    label->show();
    // Siblings in the panel that were created or raised later would otherwise cover it.
    label->raise();
}

} // namespace tunnel
