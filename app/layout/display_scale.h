#pragma once

#include <QtCore/QMargins>
#include <QtCore/QSize>

class QScreen;
class QWidget;

// The window is laid out in device-independent pixels and drawn at the display's own scale, per
// monitor, fractional scales at their own factor. Call before the application object exists.
void enableDisplayScaling();

// Qt 5 draws nothing smaller than at 100 %: below a factor of 1 its painter keeps drawing at 1
// while the window's geometry shrinks, and the widgets come out cut. A display scaled above 100 %
// can be drawn at less than its own scale down to here; a window larger than a 100 % screen stays
// at 100 %.
constexpr double kSmallestScale = 1.0;

// What the system draws around the window (title bar and borders) before it is shown and can say,
// in device-independent pixels: a Windows 10 and 11 title bar and its resizing borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// The scale to draw a window of frameSize (device-independent pixels, frame included) at on a work
// area of workArea device pixels: the display's scale where the window fits, else the largest scale
// in whole percent that fits, but never below kSmallestScale nor above the display's scale.
double fittingScale(double displayScale, QSize frameSize, QSize workArea);

// The scale the display asks for on this screen, whatever the window is drawn at.
double displayScale(const QScreen* screen);

// Draws everything on this screen at the given scale from now on.
void drawScreenAt(QScreen* screen, double scale);

// Draws the window at the largest scale up to its screen's that lets it fit the work area (not below
// kSmallestScale), places it in the middle of the work area (at its top where it is too low), and
// fits it again on each monitor it is moved to; then shows it.
void showInsideWorkArea(QWidget* window);
