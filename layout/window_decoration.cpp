#include "window_decoration.h"

#include "app_context.h"
#include "layout_log_lines.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "pictures.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>
#include <QtWidgets/QAction>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <exception>
#include <stdexcept>

namespace layout {

namespace {

// A missing file gives an empty icon: the button simply shows no picture. An icon made from a file
// decodes it at once.
QIcon picture(const char* fileName) {
    return parameterIcon(QString::fromLatin1(fileName));
}

void setButtonPicture(QPushButton* button, const QIcon& icon) {
    if (button == nullptr)
        throw std::runtime_error("a toolbar or chooser button is missing");
    button->setIconSize(QSize(30, 30));
    button->setIcon(icon);
}

QString errorText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

} // namespace

void decorateWindow(WindowParts& window, const SavedPathSettings& paths, AppLog& log) {
    const auto failed = [&log](const QString& why) {
        log.error(QString::fromUtf8(layout::log_lines::kDecorationFailed).arg(why));
    };
    if (window.ui == nullptr || window.main == nullptr) {
        failed(QString::fromUtf8(layout::log_lines::kWindowNotBuilt));
        return;
    }
    try {
        MainWindowUi& ui = *window.ui;

        window.main->setWindowIcon(QIcon(parameterPicture(QStringLiteral("image.ico"))));

        setButtonPicture(ui.cardsViewButton, picture("picture.png"));
        setButtonPicture(ui.listViewButton, picture("list.png"));
        setButtonPicture(ui.signOutButton, picture("signout.png"));
        setButtonPicture(ui.refreshButton, picture("refresh.png"));
        setButtonPicture(ui.tunnelButton, picture("connect.png"));
        // The five folder choosers share one decoded picture.
        const QIcon folder = picture("file.png");
        setButtonPicture(ui.managerToolFolderButton, folder);
        setButtonPicture(ui.openVpnFolderButton, folder);
        setButtonPicture(ui.folderPanelManagerToolButton, folder);
        setButtonPicture(ui.folderPanelOpenVpnButton, folder);
        setButtonPicture(ui.vncFolderButton, folder);
        setButtonPicture(ui.vncButton, picture("vnc.png"));

        if (ui.deviceList == nullptr) {
            failed(QString::fromUtf8(layout::log_lines::kDeviceTableMissing));
            return;
        }
        // Seven narrow columns and a wide remark column; the last section stretches over the rest.
        // The table lies on the user tab, not shown yet, and lays itself out when first shown; told
        // of each width now, it would measure its header texts at start-up for nothing.
        const QSignalBlocker quiet(ui.deviceList->horizontalHeader());
        const int width = ui.deviceList->width();
        for (int column = 0; column < 7; ++column)
            ui.deviceList->setColumnWidth(column, static_cast<int>(width / 10.0));
        ui.deviceList->setColumnWidth(7, static_cast<int>(width * 3 / 10.0 - 40));

        togglePasswordVisibility(window, paths, log);
    } catch (const std::exception& error) {
        failed(errorText(error));
    }
}

void togglePasswordVisibility(WindowParts& window, const SavedPathSettings& paths, AppLog& log) {
    if (window.ui == nullptr || window.ui->passwordEdit == nullptr) {
        log.error(QString::fromUtf8(layout::log_lines::kPasswordVisibilityFailed)
                      .arg(QString::fromUtf8(layout::log_lines::kPasswordFieldMissing)));
        return;
    }
    try {
        QLineEdit* field = window.ui->passwordEdit;

        if (window.ui->passwordVisibilityAction == nullptr) {
            auto* action = new QAction(field);
            action->setObjectName(QStringLiteral("PassWActionShow"));
            QObject::connect(action, &QAction::triggered, field,
                             [&window, &paths, &log] { togglePasswordVisibility(window, paths, log); });
            // The eye takes no focus, as Qt's line-edit buttons do not; from the keyboard, Alt+F8 in
            // the field shows or hides the password, the key Windows' own password fields use.
            action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F8));
            action->setShortcutContext(Qt::WidgetShortcut);
            field->addAction(action, QLineEdit::TrailingPosition);
            window.ui->passwordVisibilityAction = action;
        }

        window.passwordShown = !window.passwordShown;
        if (window.passwordShown) {
            window.ui->passwordVisibilityAction->setIcon(parameterIcon(QStringLiteral("password_show.png")));
            field->setEchoMode(QLineEdit::Normal);
        } else {
            window.ui->passwordVisibilityAction->setIcon(parameterIcon(QStringLiteral("password_hide.png")));
            field->setEchoMode(QLineEdit::Password);
        }
        window.ui->applyAccessibleNames(paths.chinese);
    } catch (const std::exception& error) {
        log.error(QString::fromUtf8(layout::log_lines::kPasswordVisibilityFailed).arg(errorText(error)));
    }
}

} // namespace layout
