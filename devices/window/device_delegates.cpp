#include "device_delegates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionButton>

namespace devices {

namespace {
constexpr int kFocusFrameWidth = 2;

// The status colours of a card's text are unreadable on the selection's blue: a selected card is
// written in black or white, whichever stands out from the selection.
QColor textColorOnSelection(const QStyleOptionViewItem& option) {
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    return qGray(option.palette.color(group, QPalette::Highlight).rgb()) < 128 ? QColor(Qt::white)
                                                                               : QColor(Qt::black);
}
} // namespace

FlatButtonDelegate::FlatButtonDelegate(QAbstractItemView* view, Kind kind)
    : QStyledItemDelegate(view), m_view(view), m_viewport(view->viewport()), m_kind(kind) {
    m_viewport->installEventFilter(this);
    m_view->installEventFilter(this);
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
        if (option.state & QStyle::State_Selected)
            button.palette.setColor(QPalette::ButtonText, textColorOnSelection(option));
        else if (color.isValid())
            button.palette.setBrush(QPalette::ButtonText, color.value<QBrush>());
    }

    painter->save();
    painter->setFont(option.font);
    // Drawn without the view as the widget, so that the view's style sheet (its background colour)
    // does not paint a panel the flat button does not have.
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, nullptr);
    if (option.state & QStyle::State_HasFocus) {
        // A solid frame: the style's dotted focus rectangle is hard to see on the selection colour.
        painter->setPen(QPen(option.palette.color(QPalette::WindowText), kFocusFrameWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            option.rect.adjusted(kFocusFrameWidth, kFocusFrameWidth, -kFocusFrameWidth, -kFocusFrameWidth));
    }
    painter->restore();
}

bool FlatButtonDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport)
        return mouseEvent(event);
    if (watched == m_view)
        return keyEvent(event);
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool FlatButtonDelegate::mouseEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->pos());
        if (mouse->button() == Qt::LeftButton && index.isValid() && m_view->itemDelegate(index) == this)
            setPressed(index);
        break;
    }
    case QEvent::MouseButtonRelease:
        setPressed(QModelIndex());
        break;
    default:
        break;
    }
    return false;
}

bool FlatButtonDelegate::keyEvent(QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        setPressed(QModelIndex()); // a Space held while the focus leaves clicks nothing
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool space = key->key() == Qt::Key_Space;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = m_view->currentIndex();
    if ((!space && !enter) || modifiers != Qt::NoModifier || !current.isValid() ||
        m_view->itemDelegate(current) != this)
        return false;
    if (key->isAutoRepeat())
        return true; // a held key clicks once
    if (event->type() == QEvent::KeyPress) {
        selectAsAPress(current);
        if (space)
            setPressed(current); // looks pressed until the key comes up, as a push button does
        else
            emit keyClicked(current);
    } else if (space && m_pressed.isValid() && m_pressed == current) {
        setPressed(QModelIndex());
        emit keyClicked(current);
    }
    return true;
}

void FlatButtonDelegate::press(const QModelIndex& index) {
    if (!index.isValid() || m_view->itemDelegate(index) != this)
        return;
    if (QItemSelectionModel* selection = m_view->selectionModel())
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectAsAPress(index);
    emit keyClicked(index);
}

void FlatButtonDelegate::setPressed(const QModelIndex& index) {
    const QModelIndex before = m_pressed;
    m_pressed = index;
    if (before.isValid())
        m_viewport->update(m_view->visualRect(before));
    if (index.isValid())
        m_viewport->update(m_view->visualRect(index));
}

void FlatButtonDelegate::selectAsAPress(const QModelIndex& index) {
    QItemSelectionModel* selection = m_view->selectionModel();
    if (!selection || m_view->selectionMode() == QAbstractItemView::NoSelection)
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    else if (m_view->selectionBehavior() == QAbstractItemView::SelectColumns)
        flags |= QItemSelectionModel::Columns;
    selection->select(index, flags);
}

} // namespace devices
