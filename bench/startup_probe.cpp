// One start of the program up to its shown window, then exit: the real window built by the real
// start-up code, or (with --empty) an empty main window built the same way, as the baseline.
#include "app_context.h"
#include "deal_with_user_info.h"
#include "my_widgets.h"
#include "pellucor_viewer.h"
#include "platform.h"
#include "vpngui.h"

#include <QApplication>
#include <QMainWindow>
#include <QStyle>
#include <QStyleFactory>
#include <cstring>

namespace {
// Both probes leave the event loop once the window has been exposed and painted.
int showAndLeave(QApplication& app, QMainWindow& window) {
    window.show();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
} // namespace

int main(int argc, char** argv) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QApplication app(argc, argv);
    if (QApplication::style()->objectName() == QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    if (empty) {
        QMainWindow window;
        window.resize(1178, 800);
        return showAndLeave(app, window);
    }
    const auto platform = platform::createSystemPlatform();
    AppLog log;
    initlogging(log);
    AppContext ctx(*platform, log);
    MyWidgets window;
    Ui_MainWindow ui;
    DealWithUserInfo userInfo(*platform, log);
    ctx.MainWindow = &window;
    ctx.ui = &ui;
    ctx.userInfo = &userInfo;
    buildMainWindow(ctx);
    return showAndLeave(app, window);
}
