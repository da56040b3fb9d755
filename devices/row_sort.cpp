#include "row_sort.h"

#include "list_cells.h"

#include <QAbstractItemModel>
#include <QTableWidget>

#include <algorithm>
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

// The drawing's table whose rows the cells show, in their places; null when the cells are not
// (or no longer only) that table's.
ListRows* rowsShownBy(const QTableWidget* table, int column) {
    const QTableWidgetItem* first = table->item(0, column);
    if (!first || first->type() != ListCell::kType)
        return nullptr;
    ListRows* rows = static_cast<const ListCell*>(first)->rows().get();
    if (!rows->cellsShowTheRows() || rows->size() != table->rowCount())
        return nullptr;
    return rows;
}

} // namespace

void sortRows(QTableWidget* table, int column, Qt::SortOrder order) {
    const int rowCount = table->rowCount();
    const int field = listFieldAt(column);
    ListRows* rows = field < 0 || rowCount == 0 ? nullptr : rowsShownBy(table, column);
    if (!rows) {
        // The cells move: from now on their places no longer match their drawing's table.
        const QTableWidgetItem* first = table->item(0, column);
        if (first && first->type() == ListCell::kType)
            static_cast<const ListCell*>(first)->rows()->cellChanged();
        table->sortItems(column, order);
        return;
    }

    // The order sortItems gives: stable, ascending by text, or descending by the reversed test.
    // Each key sits beside its place, so that a comparison reads no more than the two texts.
    struct Key {
        QString text;
        int place;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(rowCount));
    for (int place = 0; place < rowCount; ++place)
        keys.push_back({rows->text(place, ListRow::Field(field)), place});
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.text < b.text; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return b.text < a.text; });
    std::vector<int> sorted;
    sorted.reserve(keys.size());
    for (const Key& key : keys)
        sorted.push_back(key.place);

    QAbstractItemModel* model = table->model();
    emit model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    rows->reorder(sorted);
    // The selection, the current cell and any other kept index follow their rows.
    std::vector<int> newPlace(sorted.size());
    for (int place = 0; place < rowCount; ++place)
        newPlace[size_t(sorted[size_t(place)])] = place;
    const QModelIndexList kept = PersistentIndexes::of(model);
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& index : kept)
        moved.append(model->index(newPlace[size_t(index.row())], index.column()));
    PersistentIndexes::move(model, kept, moved);
    emit model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace devices
