#pragma once

#include <QtCore/QMargins>
#include <QtCore/QSize>

class QScreen;
class QWidget;

namespace layout {

// The window is laid out in device-independent pixels and drawn at the display's own scale, per
// monitor, fractional scales at their own factor. Call before the application object exists.
void enableDisplayScaling();

// The smallest scale the window is drawn at when its screen is too small for it: its smallest text,
// the 8-point message line, is then 9 pixels high, below which Chinese characters lose strokes. It
// still lets the window fit the most common small screen, 1366 x 768 above Windows' task bar (86 %).
constexpr double kSmallestScale = 0.85;

// What the system draws around the window (title bar and borders) before it is shown and can say,
// in device-independent pixels: a Windows 10 and 11 title bar and its resizing borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// The scale to draw a window of windowSize (device-independent pixels, frame not included) at on a
// work area of workArea device pixels: the display's scale where the window fits with its frame,
// else the largest scale in whole percent that fits, but never below kSmallestScale nor above the
// display's scale. Below 1 the layout shrinks while the frame stays at 100 %.
double fittingScale(double displayScale, QSize windowSize, QSize workArea);

// The scale the display asks for on this screen, whatever the window is drawn at.
double displayScale(const QScreen* screen);

// Draws everything on this screen at the given scale from now on.
void drawScreenAt(QScreen* screen, double scale);

// Draws the window at the largest scale up to its screen's that lets it fit the work area (not below
// kSmallestScale: below 100 % by shrinking its layout, once, as Qt draws nothing below 1), places it
// in the middle of the work area (at its top where it is too low), and fits it again on each monitor
// it is moved to; then shows it.
void showInsideWorkArea(QWidget* window);

} // namespace layout
