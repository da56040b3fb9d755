// One start of the program up to its shown window: the real window built by the real start-up
// code, or (with --empty) an empty main window built the same way, as the baseline. Writes "shown"
// on standard output once the window's first frame has been painted, then leaves.
#include "app_context.h"
#include "deal_with_user_info.h"
#include "my_widgets.h"
#include "pellucor_viewer.h"
#include "platform.h"
#include "vpngui.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <cstdio>
#include <cstring>

namespace {

// A widget window paints and flushes its frame while it handles its first expose event; a call
// queued from there runs once that frame is on screen.
class FirstFrameWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_reported && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                m_reported = true;
                QMetaObject::invokeMethod(this, &FirstFrameWatch::report, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    static void report() {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool m_reported = false;
};

int showAndLeave(QApplication& app, QMainWindow& window) {
    FirstFrameWatch watch;
    window.show();
    window.windowHandle()->installEventFilter(&watch);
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
