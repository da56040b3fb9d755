// One start of the program up to its shown window: the real window built by the real start-up
// code, or (with --empty) an empty main window built the same way, as the baseline. Writes "shown"
// on standard output once the window's first frame has been painted, then leaves. With --scale S the
// screen is drawn at S (2 for a 200 % display), else at 1, whatever the screen reports.
#include "app_context.h"
#include "display_scale.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "pellucor_viewer.h"
#include "platform.h"
#include "saved_accounts_form.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace app;
using namespace settings;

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
    bool empty = false;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--empty") == 0)
            empty = true;
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atof(argv[++i]);
    }
    layout::enableDisplayScaling();
    QApplication app(argc, argv);
    layout::drawScreenAt(QGuiApplication::primaryScreen(), scale);
    if (QApplication::style()->objectName() == QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    if (empty) {
        QMainWindow window;
        window.resize(1178, 800);
        return showAndLeave(app, window);
    }
    const auto platform = platform::createSystemPlatform();
    AppLog log;
    openProgramLog(log);
    AppContext ctx(*platform, log);
    layout::MainWindow window;
    layout::MainWindowUi ui;
    SavedAccountsForm savedAccounts(*platform, log);
    ctx.window.main = &window;
    ctx.window.ui = &ui;
    ctx.window.savedAccounts = &savedAccounts;
    startUpMainWindow(ctx);
    return showAndLeave(app, window);
}
