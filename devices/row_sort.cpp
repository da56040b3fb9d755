#include "row_sort.h"

#include "device_cells.h"

#include <QAbstractItemModel>
#include <QTableWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace devices {

namespace {

// A model keeps its persistent indexes to itself and its subclasses, and the table's model is
// Qt's own. A member pointer named through a subclass reaches them on any model.
struct PersistentIndexes : QAbstractItemModel {
    static QModelIndexList of(QAbstractItemModel* model) {
        return (model->*&PersistentIndexes::persistentIndexList)();
    }
    static void move(QAbstractItemModel* model, const QModelIndexList& from, const QModelIndexList& to) {
        (model->*&PersistentIndexes::changePersistentIndexList)(from, to);
    }
};

// The table's cells, row by row; empty when a cell is not a device cell or a column is filled in
// some rows only, where trading contents could not stand for moving the items.
std::vector<DeviceCell*> deviceCells(const QTableWidget* table, int sortColumn) {
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    std::vector<DeviceCell*> cells(size_t(rows) * size_t(columns), nullptr);
    for (int column = 0; column < columns; ++column) {
        int filled = 0;
        for (int row = 0; row < rows; ++row) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item)
                continue;
            if (item->type() != DeviceCell::kType)
                return {};
            cells[size_t(row) * size_t(columns) + size_t(column)] = static_cast<DeviceCell*>(item);
            ++filled;
        }
        if ((filled != 0 && filled != rows) || (column == sortColumn && filled != rows))
            return {};
    }
    return cells;
}

// Puts the contents of row order[i] into row i, for every i, by trading contents along the
// permutation's cycles.
void permuteRows(std::vector<DeviceCell*>& cells, int columns, const std::vector<int>& order) {
    QTableWidgetItem spare;
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        for (size_t row = start; !placed[row];) {
            placed[row] = true;
            const size_t from = size_t(order[row]);
            if (from == start)
                break;
            for (int column = 0; column < columns; ++column) {
                DeviceCell* here = cells[row * size_t(columns) + size_t(column)];
                if (here)
                    here->swapContents(*cells[from * size_t(columns) + size_t(column)], spare);
            }
            row = from;
        }
    }
}

} // namespace

void sortRows(QTableWidget* table, int column, Qt::SortOrder order) {
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    std::vector<DeviceCell*> cells = deviceCells(table, column);
    if (rows == 0 || cells.empty()) {
        table->sortItems(column, order);
        return;
    }

    // The order sortItems gives: stable, ascending by text, or descending by the reversed test.
    // Each key sits beside its row, so that a comparison reads no more than the two texts.
    struct Key {
        QString text;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        keys.push_back({cells[size_t(row) * size_t(columns) + size_t(column)]->sortText(), row});
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.text < b.text; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return b.text < a.text; });
    std::vector<int> sorted;
    sorted.reserve(keys.size());
    for (const Key& key : keys)
        sorted.push_back(key.row);

    QAbstractItemModel* model = table->model();
    emit model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    permuteRows(cells, columns, sorted);
    // The selection, the current cell and any other kept index follow their rows.
    std::vector<int> newRow(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        newRow[size_t(sorted[size_t(row)])] = row;
    const QModelIndexList kept = PersistentIndexes::of(model);
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& index : kept)
        moved.append(model->index(newRow[size_t(index.row())], index.column()));
    PersistentIndexes::move(model, kept, moved);
    emit model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace devices
