/*
 * Serves list cells and cards with one item class, whose kind decides which looks it reports for a
 * role. Values stored in the base item are looked up first, then the members answer. Sorting
 * compares the member texts directly until a cell's text has been set from outside, and swapping
 * has to move both the base part and the members.
 */
#include "device_cells.h"

#include <QBrush>
#include <QFont>

#include <utility>

namespace devices {

DeviceCell::DeviceCell(Kind kind, const QString& text, StatusKind status, const QString& statusCode,
                       const QIcon& icon)
    : QTableWidgetItem(kType), m_text(text), m_statusCode(statusCode), m_icon(icon), m_kind(kind),
      m_status(status) {
    setFlags(flags() & ~Qt::ItemIsEditable);
}

QVariant DeviceCell::data(int role) const {
    const QVariant stored = QTableWidgetItem::data(role);
    if (stored.isValid())
        return stored;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text;
    case Qt::TextAlignmentRole:
        return m_kind == Kind::Card ? QVariant() : QVariant(int(Qt::AlignCenter));
    case Qt::FontRole:
        // An inactivated device's status word gets no font here, so the view's own font applies.
        if (m_kind == Kind::ListStatus && m_status != StatusKind::Inactivated) {
            static const QFont statusFont(QStringLiteral("Times"), 11, QFont::Black);
            return statusFont;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (m_kind == Kind::ListStatus)
            return QBrush(listStatusColor(m_status));
        if (m_kind == Kind::Card)
            return QBrush(cardTextColor(m_status));
        return QVariant();
    case Qt::DecorationRole:
        return m_kind == Kind::Card ? QVariant(m_icon) : QVariant();
    case kStatusCodeRole:
        // The test is for null, not empty: a cell built without a code reports no value, while an
        // empty but non-null code is still returned.
        return m_statusCode.isNull() ? QVariant() : QVariant(m_statusCode);
    default:
        return QVariant();
    }
}

void DeviceCell::setData(int role, const QVariant& value) {
    // From here on the member text may be out of date, so comparisons must read the text through
    // the base item.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_textSet = true;
    QTableWidgetItem::setData(role, value);
}

bool DeviceCell::operator<(const QTableWidgetItem& other) const {
    // A sort compares each cell many times: compare the texts in place where both are ours.
    if (other.type() == kType) {
        const auto& cell = static_cast<const DeviceCell&>(other);
        if (!m_textSet && !cell.m_textSet)
            return m_text < cell.m_text;
    }
    return text() < other.text();
}

void DeviceCell::swapContents(DeviceCell& other, QTableWidgetItem& spare) {
    spare = *this;
    QTableWidgetItem::operator=(other);
    // The cast selects the base class assignment, which copies stored values and flags only; the
    // members are swapped one by one below, so a new member needs its own swap here.
    static_cast<QTableWidgetItem&>(other) = spare;
    std::swap(m_text, other.m_text);
    std::swap(m_statusCode, other.m_statusCode);
    std::swap(m_icon, other.m_icon);
    std::swap(m_kind, other.m_kind);
    std::swap(m_status, other.m_status);
    std::swap(m_textSet, other.m_textSet);
}

} // namespace devices
