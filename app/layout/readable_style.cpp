#include "readable_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Disabled text as dark as Windows' own (the folder fields are disabled and show the paths): the
// classic style's light grey on the fields' rgb(240, 240, 240) is hard to read.
const QColor kDisabledText(100, 100, 100);

} // namespace

void useReadableStyle() {
    // Fusion, Qt's default away from Windows, paints the tab bar's style-sheet gradient solid black
    // and hides the tab titles; the classic Windows style draws it as intended.
    if (QApplication::style()->objectName() == QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    if (QApplication::style()->objectName() != QLatin1String("windows"))
        return;
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    QApplication::setPalette(palette);
}
