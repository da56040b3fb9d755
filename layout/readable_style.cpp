#include "readable_style.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionHeader>

namespace layout {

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

bool headerShowsSectionBrushes(const QHeaderView* header) {
    // A section drawn as the header draws one with a black brush, on white: the style shows the
    // brush when the middle of the section comes out dark.
    constexpr int kSide = 16;
    QStyleOptionHeader section;
    section.initFrom(header);
    section.rect = QRect(0, 0, kSide, kSide);
    section.palette.setBrush(QPalette::Button, Qt::black);
    section.palette.setBrush(QPalette::Window, Qt::black);
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    header->style()->drawControl(QStyle::CE_HeaderSection, &section, &painter, header);
    painter.end();
    return qGray(image.pixel(kSide / 2, kSide / 2)) < 128;
}

} // namespace layout
