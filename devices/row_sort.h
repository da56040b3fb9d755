#pragma once

// Sorts the rows of a device list by one column as QTableWidget::sortItems does (a stable sort of
// the cells' texts, whole rows moving, the selection and the current cell staying with their rows),
// without the cost sortItems has at tens of thousands of rows: it builds a list of two model
// indexes per cell and moves every item through the model. Here the rows' contents trade places
// in their cells, and only the indexes that someone keeps (selection, current cell) are moved.

#include <Qt>

class QTableWidget;

namespace devices {

// Sorts the table's rows by `column`. Falls back to the table's own item sort when a cell is not a
// device cell or the column has an empty cell, where the fast path could not promise the same order.
void sortRows(QTableWidget* table, int column, Qt::SortOrder order);

} // namespace devices
