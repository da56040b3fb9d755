#include "display_scale.h"

#include "layout_shrink.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtWidgets/QWidget>
#include <qpa/qplatformscreen.h>

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

// Qt keeps a screen's factor as a float.
constexpr double kSameScale = 1e-4;

} // namespace

void enableDisplayScaling() {
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // 125 %, 150 % and 175 % drawn at their own factor, not rounded to 1 or 2.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

namespace {

double wholePercentBelow(double scale) {
    return std::floor(scale * 100.0 + 1e-9) / 100.0;
}

} // namespace

double fittingScale(double displayScale, QSize windowSize, QSize workArea) {
    if (windowSize.isEmpty() || workArea.isEmpty())
        return displayScale;
    const QSize frameSize = windowSize.grownBy(kFrameAllowance);
    // Down to 100 % the frame grows and shrinks with the display's scale.
    const double fits = std::min(double(workArea.width()) / frameSize.width(),
                                 double(workArea.height()) / frameSize.height());
    if (fits >= displayScale)
        return displayScale;
    if (fits >= 1.0)
        return wholePercentBelow(fits);
    // Below it only the window shrinks; the system draws its frame at 100 %.
    const double shrinks = std::min(
        double(workArea.width() - kFrameAllowance.left() - kFrameAllowance.right()) / windowSize.width(),
        double(workArea.height() - kFrameAllowance.top() - kFrameAllowance.bottom()) / windowSize.height());
    return std::min(displayScale, std::max(wholePercentBelow(shrinks), kSmallestScale));
}

double displayScale(const QScreen* screen) {
    const QPlatformScreen* platformScreen = screen->handle();
    return platformScreen->logicalDpi().first / platformScreen->logicalBaseDpi().first;
}

// Qt's own per-screen factor (what QT_SCREEN_SCALE_FACTORS sets), so that geometry, fonts, style
// sheets and pictures all follow it; Qt 5 has no public way to draw one screen at a chosen scale.
void drawScreenAt(QScreen* screen, double scale) {
    if (qAbs(screen->devicePixelRatio() - scale) < kSameScale)
        return;
    // Qt reads per-screen factors only once one other than 1 has been set: a first 1 would be
    // ignored, and the screen left at the display's own scale.
    if (qFuzzyCompare(scale, 1.0))
        QHighDpiScaling::setScreenFactor(screen, 2.0);
    QHighDpiScaling::setScreenFactor(screen, scale);
    // Painting without a window (the device views' painted buttons) picks pictures for the largest
    // scale of all screens, which Qt keeps until a screen is added or removed.
    QGuiApplicationPrivate::resetCachedDevicePixelRatio();
}

namespace {

QSize frameSizeOf(const QWidget* window) {
    return window->size().grownBy(kFrameAllowance);
}

// The scale the window fits its screen at; Qt's own part of it, which never goes below 1, is set.
double fitToScreen(QWidget* window, QScreen* screen) {
    const QSize workArea = screen->handle()->availableGeometry().size();
    const double scale = fittingScale(displayScale(screen), window->size(), workArea);
    drawScreenAt(screen, std::max(scale, 1.0));
    return scale;
}

void placeInside(QWidget* window, const QScreen* screen) {
    const QRect area = screen->availableGeometry();
    const QSize frame = frameSizeOf(window);
    window->move(area.x() + std::max(0, (area.width() - frame.width()) / 2),
                 area.y() + std::max(0, (area.height() - frame.height()) / 2));
}

} // namespace

void showInsideWorkArea(QWidget* window) {
    QScreen* screen = window->screen();
    const double scale = fitToScreen(window, screen);
    if (scale < 1.0)
        shrinkLayout(window, scale);
    placeInside(window, screen);
    window->show();

    const QSize laidOut = window->size();
    QPointer<QWidget> guarded(window);
    // Windows resizes the window by the ratio of the two monitors' scales as it tells of the move;
    // once that is done the window gets the scale that fits the new monitor and its own size again.
    const auto refit = [guarded, laidOut] {
        if (guarded == nullptr || guarded->screen() == nullptr)
            return;
        fitToScreen(guarded, guarded->screen());
        guarded->resize(laidOut);
    };
    QObject::connect(window->windowHandle(), &QWindow::screenChanged, window,
                     [window, refit] { QTimer::singleShot(0, window, refit); });
}

} // namespace layout
