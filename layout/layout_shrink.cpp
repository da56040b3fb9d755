/*
 * Shrinks a window that is already built by one factor: fonts, style sheet lengths, size limits,
 * layout spacing, icons, and the geometry of controls that no layout places. shrinkLayout gathers
 * the widgets of the window, takes their fonts, and then applies a Shrink to them one after the
 * other. The factor stays on the window as a property, from which laidOut later scales sizes that
 * are set after the shrinking. All pixel lengths go through the same rounding, so that both ways
 * agree.
 */
#include "layout_shrink.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace layout {

namespace {

// Kept on the window, so that what the program sets later is shrunk as the layout was.
const char* const kFactorProperty = "layoutShrinkFactor";

// Holds the factor and nothing else. The methods up to styleSheet return shrunk values; those from
// layout on read an object's current values and write them back smaller, so a second call on the
// same object shrinks it again.
class Shrink {
public:
    explicit Shrink(double factor) : m_factor(factor) {}

    // Lines of one pixel stay one pixel: thinner they would vanish.
    int length(int pixels) const {
        // Zero and negative values pass unchanged, since Qt uses them for "none" or "not set", as
        // with a spacing of -1.
        if (pixels <= 0)
            return pixels;
        // At 0.85, 21 becomes 17.85 and so 18; at 0.4, 1 would round to 0 and is held at 1.
        return std::max(1, static_cast<int>(std::lround(pixels * m_factor)));
    }
    QSize size(QSize s) const { return {length(s.width()), length(s.height())}; }
    // Each place and each size rounded on its own: a control keeps the most room for its text.
    QRect rect(const QRect& r) const {
        // At 0.85, x 16 and width 16 both become 14. Rounding the right edge instead, 32 to 27,
        // would leave a width of 13. Positions do not go through length, as they may be negative
        // or round to 0.
        return {static_cast<int>(std::lround(r.x() * m_factor)),
                static_cast<int>(std::lround(r.y() * m_factor)), length(r.width()), length(r.height())};
    }
    QMargins margins(const QMargins& m) const {
        return {length(m.left()), length(m.top()), length(m.right()), length(m.bottom())};
    }

    QFont font(QFont f) const {
        // A QFont is sized either in pixels or in points, and the other getter returns -1. Points
        // keep their fraction: 8 pt at 0.85 is 6.8 pt.
        if (f.pixelSize() > 0)
            f.setPixelSize(length(f.pixelSize()));
        else if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * m_factor);
        return f;
    }

    // "21px", "16pt": every length a sheet gives.
    QString styleSheet(const QString& sheet) const {
        static const QRegularExpression lengthPattern(QStringLiteral("(\\d+(?:\\.\\d+)?)(px|pt)\\b"));
        QString shrunk;
        // The end of the last match in the sheet; the text between matches is copied from here
        // unchanged, including a minus sign before a number.
        int copied = 0;
        auto matches = lengthPattern.globalMatch(sheet);
        while (matches.hasNext()) {
            const auto match = matches.next();
            shrunk += sheet.midRef(copied, match.capturedStart() - copied);
            const double value = match.captured(1).toDouble();
            // At 0.85, "21px" becomes "18px" and "16pt" becomes "13.60pt".
            shrunk += match.captured(2) == QLatin1String("px")
                          ? QString::number(length(static_cast<int>(std::lround(value))))
                          : QString::number(value * m_factor, 'f', 2);
            shrunk += match.captured(2);
            copied = match.capturedEnd();
        }
        return shrunk + sheet.midRef(copied);
    }

    void layout(QLayout* layout) const {
        layout->setContentsMargins(margins(layout->contentsMargins()));
        // A grid has two spacings, and its spacing() returns -1 when they differ, so they are read
        // and set separately.
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->setHorizontalSpacing(length(grid->horizontalSpacing()));
            grid->setVerticalSpacing(length(grid->verticalSpacing()));
        } else {
            layout->setSpacing(length(layout->spacing()));
        }
        // Goes down into nested layouts only. Widgets found here are left alone, as shrinkLayout
        // reaches them through its own list.
        for (int i = 0; i < layout->count(); ++i) {
            if (QLayout* inner = layout->itemAt(i)->layout())
                this->layout(inner);
        }
    }

    void header(QHeaderView* header) const {
        header->setMinimumSectionSize(length(header->minimumSectionSize()));
        header->setDefaultSectionSize(length(header->defaultSectionSize()));
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, length(header->sectionSize(section)));
    }

    void widget(QWidget* w) const {
        if (!w->styleSheet().isEmpty())
            w->setStyleSheet(styleSheet(w->styleSheet()));
        // Taken first: a smaller maximum size shrinks the widget at once.
        const QRect geometry = w->geometry();
        // Lowered before the resize below, which Qt keeps within the limits: with a minimum of 800
        // still set, a window could not go down to 680.
        if (w->minimumWidth() > 0 || w->minimumHeight() > 0)
            w->setMinimumSize(size(w->minimumSize()));
        // QWIDGETSIZE_MAX stands for "no limit"; scaled, it would turn into a real one. Width and
        // height are tested apart because a widget may limit just one of them.
        if (w->maximumWidth() < QWIDGETSIZE_MAX)
            w->setMaximumWidth(length(w->maximumWidth()));
        if (w->maximumHeight() < QWIDGETSIZE_MAX)
            w->setMaximumHeight(length(w->maximumHeight()));
        // A window changes its size and keeps its position. A control in a layout gets its
        // geometry from that layout, so setting it here would not last.
        if (w->isWindow())
            w->resize(size(geometry.size()));
        else if (!inParentLayout(w))
            w->setGeometry(rect(geometry));
        // A main window's own layout is Qt's internal one for its bars, docks and central widget,
        // and is left as it is.
        if (QLayout* own = w->layout(); own != nullptr && qobject_cast<QMainWindow*>(w) == nullptr)
            layout(own);

        // The order counts at the end of this chain: a QHeaderView is also a QAbstractItemView, so
        // it has to be tested first to reach header().
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setIconSize(size(button->iconSize()));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setIconSize(size(combo->iconSize()));
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            tabs->setIconSize(size(tabs->iconSize()));
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            this->header(header);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w);
                 view != nullptr && view->iconSize().isValid())
            view->setIconSize(size(view->iconSize()));
    }

private:
    static bool inLayout(const QLayout* layout, const QWidget* w) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == w || (item->layout() != nullptr && inLayout(item->layout(), w)))
                return true;
        }
        return false;
    }
    static bool inParentLayout(const QWidget* w) {
        const QWidget* parent = w->parentWidget();
        // A main window places all its direct children itself.
        if (qobject_cast<const QMainWindow*>(parent) != nullptr)
            return true;
        return parent != nullptr && parent->layout() != nullptr && inLayout(parent->layout(), w);
    }

    double m_factor;
};

// Lists a parent before its children. A child that is a window of its own, such as a dialog, is
// left out with everything below it.
void collectTree(QWidget* w, QList<QWidget*>& widgets) {
    widgets << w;
    for (QObject* child : w->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child);
            childWidget != nullptr && !childWidget->isWindow())
            collectTree(childWidget, widgets);
    }
}

} // namespace

// Meant to run once per window: a second run at 0.85 would bring the layout to about 0.72 while
// the property still said 0.85.
void shrinkLayout(QWidget* window, double factor) {
    const Shrink shrink(factor);
    window->setProperty(kFactorProperty, factor);
    QList<QWidget*> widgets;
    collectTree(window, widgets);
    // Every font as laid out, taken before any changes, and then set on each widget: what a parent or
    // the application gives, a style sheet's widget does not always take again after a change.
    std::vector<QFont> fonts;
    fonts.reserve(widgets.size());
    for (const QWidget* w : widgets)
        fonts.push_back(w->font());
    // The message boxes shown later follow the application's font.
    QApplication::setFont(shrink.font(QApplication::font()));
    // The same index joins a widget with its font as first laid out. Reading the font here instead
    // could give one already shrunk through its parent: 20 pixels would go to 17 and then to 14.
    for (int i = 0; i < widgets.size(); ++i) {
        widgets[i]->setFont(shrink.font(fonts[i]));
        shrink.widget(widgets[i]);
    }
}

// The widget must already be inside the shrunk window, as the factor is looked up there: 200 x 40
// then becomes 170 x 34 at 0.85. Without the property the designed size comes back unchanged.
QSize laidOut(const QWidget* widget, QSize designed) {
    const QVariant factor = widget->window()->property(kFactorProperty);
    return factor.isValid() ? Shrink(factor.toDouble()).size(designed) : designed;
}

} // namespace layout
