// Shows the main window on the login tab as start-up leaves it, in Chinese or English, and saves
// what the display shows. Run by scripts/screenshot-window under Xvfb.
// Usage: screenshot_window zh|en OUTPUT.png   (pictures come from ./Parameter)

#include "layout_window.h"

#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>

using namespace app;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "zh") != 0 && std::strcmp(argv[1], "en") != 0)) {
        std::fprintf(stderr, "usage: screenshot_window zh|en OUTPUT.png\n");
        return 2;
    }
    LayoutWindow w;
    w.startUp(std::strcmp(argv[1], "zh") == 0);
    w.window.move(0, 0);
    w.window.show();
    if (!QTest::qWaitForWindowExposed(&w.window)) {
        std::fprintf(stderr, "screenshot_window: the window was never shown\n");
        return 1;
    }
    QTest::qWait(500); // let the first paint reach the display
    // What the X server shows, not a re-rendering of the widget.
    const QPixmap shot = w.window.screen()->grabWindow(w.window.winId());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "screenshot_window: cannot save %s\n", argv[2]);
        return 1;
    }
    return 0;
}
