#pragma once

// The model behind the device list: eight columns (virtual IP, model, status word, the three
// painted action buttons, device name, remark) over the rows of one drawing, and the header's
// texts and looks. The rows are kept as a table of their own (ListRows) rather than as an item per
// cell: a fleet of fifty thousand devices would otherwise make a quarter of a million items for
// every drawing.

#include "fixed_columns_model.h"
#include "list_rows.h"

#include <QMap>
#include <QVariant>

#include <array>

namespace device_models {

// The list's column that shows each field, and the field a column shows (-1 for the three
// columns of buttons and for any other column).
inline constexpr int kListColumnOf[ListRow::kFieldCount] = {0, 1, 2, 6, 7};
int listFieldAt(int column);

class DeviceListModel final : public FixedColumnsModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 8;

    explicit DeviceListModel(QObject* parent = nullptr);

    // Shows `rows` in place of the rows shown so far: those are removed and the new ones inserted,
    // so that views see the row count go to 0 and up again; columns and headers stay.
    void show(ListRows rows);
    // Empties every cell and keeps the rows, the selection and the current cell.
    void clearContents();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The horizontal header keeps whatever is set on it, role by role; the vertical one numbers
    // the rows from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // Sorts whole rows by the text of a column that shows a field (see ListRows::sort); the
    // selection, the current cell and every other kept index move with their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    ListRows m_rows; // empty once the cells were emptied, while the rows stay
    std::array<QMap<int, QVariant>, kColumnCount> m_headers;
};

} // namespace device_models
