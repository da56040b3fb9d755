#pragma once

// The device views draw their buttons instead of placing a QPushButton into each cell: a fleet of
// thousands of devices would otherwise need tens of thousands of widgets, and building them takes
// seconds. The view itself does what the buttons' focus did for cell widgets: a press makes the
// cell current and selects it (its row, in the list), and a click lands on the view's clicked().
// The keyboard works the painted buttons as a push button's own keys work it: on the view's current
// cell, Space (on release) and Enter select the cell as a press does and then report `keyClicked`,
// which the views handle exactly as a click; the current cell shows a focus frame.

#include <QIcon>
#include <QPersistentModelIndex>
#include <QSize>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace devices {

// Paints a cell as a flat push button: the cell's own background (selection, alternating colour)
// and over it the button with its icon and, for a card, the item's text in the item's colour.
class FlatButtonDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind {
        Action, // list action button: the delegate's icon, square, 4/5 of the row's height
        Card,   // device card: the item's text, colour and icon at the delegate's icon size
    };

    FlatButtonDelegate(QAbstractItemView* view, Kind kind);

    Kind kind() const { return m_kind; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    void setIconSize(const QSize& size) { m_iconSize = size; }
    QSize iconSize() const { return m_iconSize; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Presses the button painted at `index` as the keyboard does on the current cell: the cell
    // becomes current and is selected as a press selects it, then `keyClicked` reports it. What
    // assistive technology's press action does.
    void press(const QModelIndex& index);

signals:
    // Space or Enter on a current cell that this delegate paints.
    void keyClicked(const QModelIndex& index);

protected:
    // Follows the mouse on the view's viewport, so that a pressed button looks pressed until the
    // mouse is released, wherever that happens; and the keys on the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseEvent(QEvent* event);
    bool keyEvent(QEvent* event);
    void setPressed(const QModelIndex& index);
    // Selects `index` as a press of the mouse without modifiers does.
    void selectAsAPress(const QModelIndex& index);

    QAbstractItemView* m_view;
    QWidget* m_viewport; // compared only: its events keep coming while the view is torn down
    Kind m_kind;
    QIcon m_icon;
    QSize m_iconSize;
    QPersistentModelIndex m_pressed;
};

} // namespace devices
