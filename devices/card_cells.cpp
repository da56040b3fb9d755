/*
 * Builds a read-only card item that works out its text, colour, picture and status code from its
 * own members when a view asks for them.
 */
#include "card_cells.h"

#include <QBrush>

namespace devices {

CardCell::CardCell(const QString& text, StatusKind status, const QString& statusCode, const QIcon& icon)
    : QTableWidgetItem(kType), m_text(text), m_statusCode(statusCode), m_icon(icon), m_status(status) {
    setFlags(flags() & ~Qt::ItemIsEditable);
}

QVariant CardCell::data(int role) const {
    const QVariant stored = QTableWidgetItem::data(role);
    // Storing an invalid QVariant for a role does not blank it: the member's value shows again.
    if (stored.isValid())
        return stored;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text;
    case Qt::ForegroundRole:
        return QBrush(cardTextColor(m_status));
    case Qt::DecorationRole:
        return m_icon;
    case kStatusCodeRole:
        return m_statusCode;
    default:
        return QVariant();
    }
}

} // namespace devices
