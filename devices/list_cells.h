#pragma once

// The cells of the device list. A drawing keeps the records it draws in a table of its own
// (ListRows), and each cell shows its field of the row that stands in the cell's place. A sort
// then reorders that table and leaves the cells where they are: at fifty thousand devices moving
// a quarter of a million cells costs far more than the sort itself. Anything set on a cell later
// through the usual QTableWidgetItem calls is stored and wins as usual; from then on the cells,
// not the table, are what a sort must move.

#include "device_records.h"

#include <QTableWidgetItem>

#include <memory>
#include <vector>

namespace devices {

// The device's status code, kept on the list's virtual-IP cell and on each card.
inline constexpr int kStatusCodeRole = Qt::UserRole;

// The fields a row of the list shows.
struct ListRow {
    enum Field : quint8 { VirtualIp, Model, StatusWord, Name, Remark };
    static constexpr int kFieldCount = 5;
};

// The list's column that shows each field, and the field a column shows (-1 for the three
// columns of buttons and for any other column).
inline constexpr int kListColumnOf[ListRow::kFieldCount] = {0, 1, 2, 6, 7};
int listFieldAt(int column);

// The rows of one drawing: records of the device list it was drawn from (a shared copy, so a
// later reply does not change what the list shows), in the places the table shows them.
class ListRows {
public:
    ListRows(QList<QStringList> records, bool chinese);

    void reserve(int rows);
    // Adds a row for the record at `recordIndex`, which has all five fields.
    void append(int recordIndex);
    int size() const { return int(m_rows.size()); }
    const QString& text(int place, ListRow::Field field) const;
    StatusKind status(int place) const { return row(place).status; }
    const QString& statusCode(int place) const { return record(place).at(kStatus); }
    // Puts the row that stood in place order[i] into place i, for every place i.
    void reorder(const std::vector<int>& order);

    // Whether each place's cells are the ones made for it and show nothing but this table: no
    // cell was removed, copied or given a value of its own.
    bool cellsShowTheRows() const { return !m_cellChanged && m_cells == size() * ListRow::kFieldCount; }
    void cellMade() { ++m_cells; }
    void cellGone() { --m_cells; }
    void cellChanged() { m_cellChanged = true; }

private:
    struct Row {
        int record;
        StatusKind status;
        QString shownModel; // with "-"
    };
    const Row& row(int place) const { return m_rows[size_t(m_order[size_t(place)])]; }
    const QStringList& record(int place) const { return m_records.at(row(place).record); }

    QList<QStringList> m_records;
    StatusWords m_words;
    std::vector<Row> m_rows;
    std::vector<int> m_order;
    int m_cells = 0;
    bool m_cellChanged = false;
};

class ListCell final : public QTableWidgetItem {
public:
    static constexpr int kType = QTableWidgetItem::UserType + 2;

    ListCell(std::shared_ptr<ListRows> rows, int place, ListRow::Field field);
    ListCell(const ListCell& other);
    ListCell& operator=(const ListCell&) = delete;
    ~ListCell() override;

    const std::shared_ptr<ListRows>& rows() const { return m_rows; }

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    // The list sorts its cells as text, case-sensitively, character by character.
    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override { return new ListCell(*this); }

private:
    std::shared_ptr<ListRows> m_rows;
    int m_place;
    ListRow::Field m_field;
};

} // namespace devices
