#include "fixed_columns_model.h"

namespace device_models {

FixedColumnsModel::FixedColumnsModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns) {}

int FixedColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int FixedColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

Qt::ItemFlags FixedColumnsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void FixedColumnsModel::setRowCount(int rows) {
    if (rows > m_rows) {
        // Both ends of the range are inclusive: growing from 3 to 5 rows announces rows 3 to 4.
        // m_rows may change only between the begin and end calls, or the views lose step with the
        // model.
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

void FixedColumnsModel::allCellsChanged() {
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

} // namespace device_models
