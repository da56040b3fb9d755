/*
 * Shows the reason for a failed login on a label that is created once and afterwards found by its
 * object name, so no pointer to it is stored. Installing and reporting both search the parent of
 * the login's message label. A report goes to the log and the tunnel's state first and to the
 * label last, so it is kept even when no label was installed.
 */
#include "login_diagnosis.h"

#include "app_context.h"
#include "diagnosis_report.h"
#include "main_window_ui.h"
#include "service_diagnosis.h"

#include <QGroupBox>
#include <QLabel>

namespace login {

namespace {

// Creation and search share this name; a label named otherwise would not be found, and a second
// one would be made.
const QString kObjectName = QStringLiteral("loginDiagnosisLabel");

QWidget* loginGroup(const WindowParts& window) {
    if (!window.ui || !window.ui->loginMessageLabel)
        return nullptr;
    return window.ui->loginMessageLabel->parentWidget();
}

QLabel* diagnosisLabel(const WindowParts& window) {
    QWidget* group = loginGroup(window);
    return group ? group->findChild<QLabel*>(kObjectName) : nullptr;
}

} // namespace

QLabel* installLoginDiagnosisLabel(const WindowParts& window) {
    if (QLabel* existing = diagnosisLabel(window))
        return existing;
    QWidget* group = loginGroup(window);
    if (!group)
        return nullptr;
    // The group owns the label and deletes it with its other children.
    auto* label = new QLabel(group);
    label->setObjectName(kObjectName);
    // Between the login's message and the language choice, as wide as the group allows.
    const QRect message = window.ui->loginMessageLabel->geometry();
    // Both labels share a parent, so the coordinates match. QRect::bottom() is y + height - 1: a
    // message at y 200 with height 20 ends at 219, and this label starts at 220. A group 300 wide
    // gives a width of 280, with 10 left free on each side.
    label->setGeometry(QRect(10, message.bottom() + 1, group->width() - 20, 39));
    label->setWordWrap(true);
    // Characters such as < in a diagnosis are shown as they are, not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("background-color: rgb(255, 244, 206); color: rgb(150, 0, 0);"));
    label->hide();
    return label;
}

void reportLoginDiagnosis(AppContext& ctx, const service::ServiceDiagnosis& diagnosis) {
    QLabel* label = diagnosisLabel(ctx.window);
    // Clearing writes nothing to the log; the tooltip goes too, as it holds the old text.
    if (diagnosis.isEmpty()) {
        if (label) {
            label->clear();
            label->setToolTip(QString());
            label->hide();
        }
        return;
    }
    const QString line = diagnosisLogLine(diagnosis);
    ctx.log.warning(line);
    tunnel::rememberDiagnosisLine(ctx.tunnel, line);
    if (!label)
        return;
    const QString text = diagnosis.text(ctx.paths.chinese);
    const QString evidence = diagnosis.evidence.join(QLatin1Char('\n'));
    label->setText(text);
    // The whole text and what it was drawn from, for a text longer than the label's lines.
    label->setToolTip(evidence.isEmpty() ? text : text + QLatin1Char('\n') + evidence);
    label->show();
    // Puts the label above sibling widgets that may overlap its fixed place.
    label->raise();
}

} // namespace login
