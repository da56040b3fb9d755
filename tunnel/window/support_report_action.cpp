#include "support_report_action.h"

#include "app_context.h"
#include "diagnosis_banner.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "support_report.h"
#include "tunnel_log_lines.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QWindow>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QShortcut>

namespace tunnel {

namespace {

const QString kButtonName = QStringLiteral("saveDiagnosticsButton");

QString displayScale(const WindowParts& window) {
    if (!window.main)
        return QString();
    return QStringLiteral("%1 (%2 dpi)")
        .arg(window.main->devicePixelRatioF())
        .arg(window.main->logicalDpiX());
}

QString buttonText(bool chinese) {
    return chinese ? QStringLiteral("保存诊断信息 (Ctrl+Shift+D)")
                   : QStringLiteral("Save diagnostics (Ctrl+Shift+D)");
}

// The panel's own additions follow the language each time the panel is shown: the language is
// applied after start-up, and may change while the panel is closed.
class FollowLanguageOnShow final : public QObject {
public:
    FollowLanguageOnShow(AppContext& ctx, QPushButton* button)
        : QObject(button), m_ctx(ctx), m_button(button) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            m_button->setText(buttonText(m_ctx.paths.chinese));
            showTunnelDiagnosis(m_ctx);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    AppContext& m_ctx;
    QPushButton* m_button;
};

} // namespace

QString saveDiagnosticsNow(AppContext& ctx) {
    // Beside PLR.log, where the program (running elevated) can always write.
    const QString path =
        QDir(ctx.installRoot)
            .filePath(QStringLiteral("PellucorViewer-diagnostics-%1.txt")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString error;
    if (!saveSupportReport(ctx, SupportReportExtras{displayScale(ctx.window)}, path, &error)) {
        ctx.log.error(QString::fromUtf8(log_lines::kDiagnosticsNotSaved).arg(path, error));
        return QString();
    }
    return path;
}

QPushButton* installSupportReportAction(AppContext& ctx) {
    if (!ctx.window.ui || !ctx.window.ui->connectionPanel || !ctx.window.main)
        return nullptr;
    if (auto* existing = ctx.window.ui->connectionPanel->findChild<QPushButton*>(kButtonName))
        return existing;
    auto* button = new QPushButton(ctx.window.ui->connectionPanel);
    button->setObjectName(kButtonName);
    // Beside the manager tool's folder row, where that row leaves the panel empty.
    button->setGeometry(QRect(590, 78, 250, 26));
    button->setText(buttonText(ctx.paths.chinese));
    ctx.window.ui->connectionPanel->installEventFilter(new FollowLanguageOnShow(ctx, button));
    const auto save = [&ctx] {
        const QString path = saveDiagnosticsNow(ctx);
        auto* box = new QMessageBox(ctx.window.main);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("diagnosticsSavedBox"));
        box->setWindowTitle(QStringLiteral("Pellucor Viewer"));
        if (path.isEmpty())
            box->setText(ctx.paths.chinese
                             ? QStringLiteral("诊断文件无法保存，原因见 PLR.log。")
                             : QStringLiteral("The diagnostics file could not be saved; PLR.log says why."));
        else
            box->setText((ctx.paths.chinese
                              ? QStringLiteral("诊断文件已保存，请将其发给技术支持：\n")
                              : QStringLiteral("The diagnostics file is saved; send it to support:\n")) +
                         QDir::toNativeSeparators(path));
        box->setModal(false);
        box->show();
    };
    QObject::connect(button, &QPushButton::clicked, ctx.window.main, save);
    auto* shortcut =
        new QShortcut(QKeySequence(QString::fromLatin1(kSaveDiagnosticsShortcut)), ctx.window.main);
    shortcut->setObjectName(QStringLiteral("saveDiagnosticsShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, ctx.window.main, save);
    return button;
}

} // namespace tunnel
