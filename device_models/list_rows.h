#pragma once

// The rows of one drawing of the device list: the records it was drawn from (a shared copy, so a
// later reply does not change what the list shows) and, per row, what the row shows. The rows can
// be sorted by the text of one of their fields.

#include "device_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace device_models {

// The fields a row of the list shows.
struct ListRow {
    enum Field : quint8 { VirtualIp, Model, StatusWord, Name, Remark };
    static constexpr int kFieldCount = 5;
};

class ListRows {
public:
    ListRows() = default;
    ListRows(QList<QStringList> records, bool chinese);

    void reserve(int rows);
    // Adds a row for the record at `recordIndex`, which has all five fields.
    void append(int recordIndex);

    int size() const { return int(m_rows.size()); }
    const QString& text(int row, ListRow::Field field) const;
    StatusKind status(int row) const { return m_rows[size_t(row)].status; }
    const QString& statusCode(int row) const { return record(row).at(kStatus); }
    // The record the row was drawn from.
    const QStringList& record(int row) const { return m_records.at(m_rows[size_t(row)].record); }

    // Sorts the rows by the text of `field`, case-sensitively, character by character: a stable
    // sort, ascending by text, or descending by the reversed comparison, so that equal texts keep
    // their order either way. Returns the new place of the row that stood at each old place.
    std::vector<int> sort(ListRow::Field field, Qt::SortOrder order);

private:
    struct Row {
        int record;
        StatusKind status;
        QString shownModel; // with "-"
    };

    QList<QStringList> m_records;
    StatusWords m_words{false};
    std::vector<Row> m_rows;
};

} // namespace device_models
