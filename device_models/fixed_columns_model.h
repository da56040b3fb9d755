#pragma once

// A table model of a fixed number of columns whose cells can be selected but not edited. The
// subclass keeps the cells; this keeps the row count and tells the views when it changes.

#include <QAbstractTableModel>

namespace device_models {

class FixedColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    FixedColumnsModel(int columns, QObject* parent);
    // Adds rows at the end or removes them from the end, so that the rows that stay keep their
    // selection and current cell.
    void setRowCount(int rows);
    // Tells the views that every cell may show something else now.
    void allCellsChanged();

private:
    const int m_columns;
    int m_rows = 0;
};

} // namespace device_models
