#include "device_list_model.h"

#include <QBrush>
#include <QFont>

#include <utility>

namespace device_models {

// Searches the column table in reverse: column 6 gives field 3, while column 4 is not in the table
// and gives -1.
int listFieldAt(int column) {
    for (int field = 0; field < ListRow::kFieldCount; ++field) {
        if (kListColumnOf[field] == column)
            return field;
    }
    return -1;
}

DeviceListModel::DeviceListModel(QObject* parent) : FixedColumnsModel(kColumnCount, parent) {}

void DeviceListModel::show(ListRows rows) {
    // The rows are swapped while the model has none, so old row positions are never read against
    // the new data.
    setRowCount(0);
    m_rows = std::move(rows);
    setRowCount(m_rows.size());
}

void DeviceListModel::clearContents() {
    m_rows = ListRows();
    allCellsChanged();
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    const int field = listFieldAt(index.column());
    const int row = index.row();
    if (role == kRecordRole && index.isValid() && row < m_rows.size())
        return m_rows.record(row); // also behind the button columns
    if (!index.isValid() || field < 0 || row >= m_rows.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_rows.text(row, ListRow::Field(field));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (field == ListRow::StatusWord && m_rows.status(row) != StatusKind::Inactivated) {
            static const QFont statusFont(QStringLiteral("Times"), 11, QFont::Black);
            return statusFont;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (field == ListRow::StatusWord)
            return QBrush(listStatusColor(m_rows.status(row)));
        return QVariant();
    case kStatusCodeRole:
        if (field == ListRow::VirtualIp)
            return m_rows.statusCode(row);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= kColumnCount)
        return QVariant();
    return m_headers[size_t(section)].value(role == Qt::EditRole ? Qt::DisplayRole : role);
}

bool DeviceListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return false;
    // Edit and display share one entry, so a title set with the default role is found when a view
    // asks for the text to display.
    m_headers[size_t(section)].insert(role == Qt::EditRole ? Qt::DisplayRole : role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

void DeviceListModel::sort(int column, Qt::SortOrder order) {
    const int field = listFieldAt(column);
    if (field < 0 || m_rows.size() < 2 || m_rows.size() != rowCount())
        return; // nothing to compare: a column of buttons, or rows whose cells were emptied

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Maps each old row to its new one: with {2, 0, 1}, an index on row 0 moves to row 2.
    const std::vector<int> newPlace = m_rows.sort(ListRow::Field(field), order);
    // Read only after layoutAboutToBeChanged, because a view or selection model may create
    // persistent indexes while handling that signal.
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& index : kept)
        moved.append(this->index(newPlace[size_t(index.row())], index.column()));
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace device_models
