#include "device_delegates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace devices {

FlatButtonDelegate::FlatButtonDelegate(QAbstractItemView* view, Kind kind)
    : QStyledItemDelegate(view), m_view(view), m_viewport(view->viewport()), m_kind(kind) {
    m_viewport->installEventFilter(this);
}

void FlatButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // The cell beneath the button: a flat button paints no panel, so the selection shows through.
    QStyleOptionViewItem background(option);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    if (m_kind == Kind::Card && !index.data(Qt::DisplayRole).isValid())
        return; // an empty cell of the grid holds no card

    QStyleOptionButton button;
    button.rect = option.rect;
    button.features = QStyleOptionButton::Flat;
    button.state = QStyle::State_Enabled;
    button.state |= (m_pressed.isValid() && m_pressed == index) ? QStyle::State_Sunken : QStyle::State_Raised;
    if (option.state & QStyle::State_MouseOver)
        button.state |= QStyle::State_MouseOver;
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    if (m_kind == Kind::Action) {
        const int side = option.rect.height() * 4 / 5;
        button.icon = m_icon;
        button.iconSize = QSize(side, side);
    } else {
        button.text = cell.text;
        button.icon = cell.icon;
        button.iconSize = m_iconSize;
        const QVariant color = index.data(Qt::ForegroundRole);
        if (color.isValid())
            button.palette.setBrush(QPalette::ButtonText, color.value<QBrush>());
    }

    painter->save();
    painter->setFont(option.font);
    // Drawn without the view as the widget, so that the view's style sheet (its background colour)
    // does not paint a panel the flat button does not have.
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, nullptr);
    painter->restore();
}

bool FlatButtonDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport)
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->pos());
        if (mouse->button() == Qt::LeftButton && index.isValid() && m_view->itemDelegate(index) == this) {
            m_pressed = index;
            m_viewport->update(m_view->visualRect(index));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed.isValid()) {
            const QModelIndex released = m_pressed;
            m_pressed = QPersistentModelIndex();
            m_viewport->update(m_view->visualRect(released));
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace devices
