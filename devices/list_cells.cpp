/*
 * Supplies the text, font, colour and status code of the device list's cells from one shared
 * table. A cell knows just its place and field; the table maps the place to a row through m_order
 * and the row to a record, so a reorder changes what the cells show without touching them. Cells
 * report to the table when they are made, copied, destroyed or given a value, and cellsShowTheRows
 * judges by that.
 */
#include "list_cells.h"

#include <QBrush>
#include <QFont>

#include <utility>

namespace devices {

int listFieldAt(int column) {
    for (int field = 0; field < ListRow::kFieldCount; ++field) {
        if (kListColumnOf[field] == column)
            return field;
    }
    return -1;
}

ListRows::ListRows(QList<QStringList> records, bool chinese)
    : m_records(std::move(records)), m_words(chinese) {}

void ListRows::reserve(int rows) {
    m_rows.reserve(size_t(rows));
    m_order.reserve(size_t(rows));
}

void ListRows::append(int recordIndex) {
    const QStringList& fields = m_records.at(recordIndex);
    // Runs before m_rows grows, so size() is the index the new row is about to get.
    m_order.push_back(size());
    m_rows.push_back({recordIndex, statusKind(fields.at(kStatus)), displayModel(fields.at(kModel))});
}

const QString& ListRows::text(int place, ListRow::Field field) const {
    switch (field) {
    case ListRow::VirtualIp:
        return record(place).at(kVirtualIp);
    case ListRow::Model:
        // Kept in the row because text() returns a reference, which a string built here would not
        // outlive.
        return row(place).shownModel;
    case ListRow::StatusWord:
        return m_words.of(row(place).status);
    case ListRow::Name:
        return record(place).at(kName);
    case ListRow::Remark:
        break;
    }
    return record(place).at(kRemark);
}

// The order holds places, not row indexes: with m_order {2, 0, 1}, an order of {1, 2, 0} gives {0,
// 1, 2}. It must name each place once.
void ListRows::reorder(const std::vector<int>& order) {
    std::vector<int> reordered;
    reordered.reserve(order.size());
    for (const int place : order)
        reordered.push_back(m_order[size_t(place)]);
    m_order = std::move(reordered);
}

ListCell::ListCell(std::shared_ptr<ListRows> rows, int place, ListRow::Field field)
    : QTableWidgetItem(kType), m_rows(std::move(rows)), m_place(place), m_field(field) {
    setFlags(flags() & ~Qt::ItemIsEditable);
    m_rows->cellMade();
}

ListCell::ListCell(const ListCell& other)
    : QTableWidgetItem(other), m_rows(other.m_rows), m_place(other.m_place), m_field(other.m_field) {
    // A copy of a cell in a full table takes the count past five per row, so cellsShowTheRows is
    // false while the copy lives.
    m_rows->cellMade();
}

ListCell::~ListCell() {
    m_rows->cellGone();
}

QVariant ListCell::data(int role) const {
    const QVariant stored = QTableWidgetItem::data(role);
    if (stored.isValid())
        return stored;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_rows->text(m_place, m_field);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (m_field == ListRow::StatusWord && m_rows->status(m_place) != StatusKind::Inactivated) {
            static const QFont statusFont(QStringLiteral("Times"), 11, QFont::Black);
            return statusFont;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (m_field == ListRow::StatusWord)
            return QBrush(listStatusColor(m_rows->status(m_place)));
        return QVariant();
    case kStatusCodeRole:
        if (m_field == ListRow::VirtualIp)
            return m_rows->statusCode(m_place);
        return QVariant();
    default:
        return QVariant();
    }
}

void ListCell::setData(int role, const QVariant& value) {
    // The flag covers the whole table and is not cleared again, so one changed cell is enough.
    m_rows->cellChanged();
    QTableWidgetItem::setData(role, value);
}

bool ListCell::operator<(const QTableWidgetItem& other) const {
    return text() < other.text();
}

} // namespace devices
