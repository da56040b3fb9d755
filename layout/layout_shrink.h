#pragma once

#include <QtCore/QSize>

class QWidget;

namespace layout {

// Draws a built window smaller than it was laid out, for a screen too small for it even at 100 %:
// Qt's display scaling never draws below 1, so the layout itself takes the factor. Every place and
// size, every font, the lengths in style sheets, icon sizes, header sections and layout margins are
// multiplied by factor (below 1). Call once, after the window is built and before it is shown.
void shrinkLayout(QWidget* window, double factor);

// A size of the designed layout as widget's window draws it: shrunk where its layout was.
QSize laidOut(const QWidget* widget, QSize designed);

} // namespace layout
