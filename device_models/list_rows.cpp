#include "list_rows.h"

#include <algorithm>
#include <utility>

namespace device_models {

ListRows::ListRows(QList<QStringList> records, bool chinese)
    : m_records(std::move(records)), m_words(chinese) {}

void ListRows::reserve(int rows) {
    m_rows.reserve(size_t(rows));
}

void ListRows::append(int recordIndex) {
    const QStringList& fields = m_records.at(recordIndex);
    m_rows.push_back({recordIndex, statusKind(fields.at(kStatus)), displayModel(fields.at(kModel))});
}

const QString& ListRows::text(int row, ListRow::Field field) const {
    switch (field) {
    case ListRow::VirtualIp:
        return record(row).at(kVirtualIp);
    case ListRow::Model:
        return m_rows[size_t(row)].shownModel;
    case ListRow::StatusWord:
        return m_words.of(status(row));
    case ListRow::Name:
        return record(row).at(kName);
    case ListRow::Remark:
        break;
    }
    return record(row).at(kRemark);
}

std::vector<int> ListRows::sort(ListRow::Field field, Qt::SortOrder order) {
    // The texts are copied side by side first: comparing texts scattered over the heap, as they
    // arrived, costs a cache miss per comparison once a fleet outgrows the cache.
    std::vector<char16_t> texts;
    // Sixteen units per text is only a starting capacity; longer texts make the buffer grow.
    texts.reserve(m_rows.size() * 16);
    struct Key {
        quint32 offset;
        quint32 length;
        int place;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (int place = 0; place < size(); ++place) {
        const QString& shown = text(place, field);
        const auto* units = reinterpret_cast<const char16_t*>(shown.utf16());
        // A key holds an offset, not a pointer, because the buffer may move while it grows; its
        // base is taken only after the last insert. The texts "ab" and "c" get offsets 0 and 2.
        keys.push_back({quint32(texts.size()), quint32(shown.size()), place});
        texts.insert(texts.end(), units, units + shown.size());
    }
    const char16_t* base = texts.data();
    const auto view = [base](const Key& key) {
        return QStringView(base + key.offset, qsizetype(key.length));
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return view(a) < view(b); });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return view(b) < view(a); });

    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPlace(m_rows.size());
    for (const Key& key : keys) {
        // Indexed by old place: keys sorted to places 2, 0, 1 give newPlace {1, 2, 0}.
        newPlace[size_t(key.place)] = int(sorted.size());
        sorted.push_back(std::move(m_rows[size_t(key.place)]));
    }
    m_rows = std::move(sorted);
    return newPlace;
}

} // namespace device_models
