/*
 * Saves a diagnostics text file on request and tells the user where it went.
 * installSupportReportAction needs a built window and ties one handler to both a button and a
 * keyboard shortcut; the handler calls saveDiagnosticsNow and turns the returned path, or its
 * emptiness, into a message. The handler holds a reference to ctx, which must therefore outlive
 * the main window.
 */
#include "support_report_action.h"

#include "app_context.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "support_report.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QWindow>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QShortcut>

namespace {

const QString kButtonName = QStringLiteral("saveDiagnosticsButton");

QString displayScale(const AppContext& ctx) {
    if (!ctx.window.main)
        return QString();
    return QStringLiteral("%1 (%2 dpi)")
        .arg(ctx.window.main->devicePixelRatioF())
        .arg(ctx.window.main->logicalDpiX());
}

} // namespace

// An empty return value means failure, with the reason already logged. The install folder stands
// in when the system names no documents folder or the named one does not exist.
QString saveDiagnosticsNow(AppContext& ctx) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = ctx.installRoot;
    const QString path = QDir(folder).filePath(
        QStringLiteral("PellucorViewer-diagnostics-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString error;
    if (!saveSupportReport(ctx, SupportReportExtras{displayScale(ctx)}, path, &error)) {
        ctx.log.error(QStringLiteral("Cannot save the diagnostics file %1: %2").arg(path, error));
        return QString();
    }
    return path;
}

QPushButton* installSupportReportAction(AppContext& ctx) {
    if (!ctx.window.ui || !ctx.window.ui->connectionPanel || !ctx.window.main)
        return nullptr;
    // The button's object name marks a finished installation. A second shortcut with the same keys
    // would make the key press ambiguous, and Qt then does not emit activated.
    if (auto* existing = ctx.window.ui->connectionPanel->findChild<QPushButton*>(kButtonName))
        return existing;
    auto* button = new QPushButton(ctx.window.ui->connectionPanel);
    button->setObjectName(kButtonName);
    // Beside the manager tool's folder row, where that row leaves the panel empty.
    button->setGeometry(QRect(590, 78, 250, 26));
    // The keys are spelled out here separately from kSaveDiagnosticsShortcut, so the two must
    // change together.
    button->setText(ctx.window.chinese ? QStringLiteral("保存诊断信息 (Ctrl+Shift+D)")
                                       : QStringLiteral("Save diagnostics (Ctrl+Shift+D)"));
    const auto save = [&ctx] {
        const QString path = saveDiagnosticsNow(ctx);
        auto* box = new QMessageBox(ctx.window.main);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("diagnosticsSavedBox"));
        box->setWindowTitle(QStringLiteral("Pellucor Viewer"));
        if (path.isEmpty())
            box->setText(ctx.window.chinese
                             ? QStringLiteral("诊断文件无法保存，原因见 PLR.log。")
                             : QStringLiteral("The diagnostics file could not be saved; PLR.log says why."));
        else
            box->setText((ctx.window.chinese
                              ? QStringLiteral("诊断文件已保存，请将其发给技术支持：\n")
                              : QStringLiteral("The diagnostics file is saved; send it to support:\n")) +
                         QDir::toNativeSeparators(path));
        // The call to show returns at once and the box deletes itself when closed, so the handler
        // does not wait for the user.
        box->setModal(false);
        box->show();
    };
    QObject::connect(button, &QPushButton::clicked, ctx.window.main, save);
    // Belongs to the main window rather than the panel, so the keys also work while the panel is
    // hidden.
    auto* shortcut =
        new QShortcut(QKeySequence(QString::fromLatin1(kSaveDiagnosticsShortcut)), ctx.window.main);
    shortcut->setObjectName(QStringLiteral("saveDiagnosticsShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, ctx.window.main, save);
    return button;
}
