#pragma once

// Sorts the rows of the device list by one column as QTableWidget::sortItems does: a stable sort of
// the cells' texts, whole rows moving, the selection and the current cell staying with their rows.
// sortItems builds two model indexes for every cell and moves each item, which at fifty thousand
// devices takes far longer than the sort; the list's cells show the rows of their drawing's table
// (list_cells.h), so here that table is reordered and only the indexes someone keeps move.

#include <Qt>

class QTableWidget;

namespace devices {

// Sorts the table's rows by `column`. Uses the table's own item sort when the cells no longer
// show their drawing's table alone (a cell was removed, copied or given a value of its own).
void sortRows(QTableWidget* table, int column, Qt::SortOrder order);

} // namespace devices
