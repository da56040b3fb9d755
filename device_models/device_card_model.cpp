#include "device_card_model.h"

#include <QBrush>

#include <utility>

namespace device_models {

DeviceCardModel::DeviceCardModel(QObject* parent) : FixedColumnsModel(kColumnCount, parent) {}

void DeviceCardModel::show(QList<QStringList> records, int cards, int rows, bool chinese,
                           SeriesPictures pictures) {
    m_records = std::move(records);
    m_cards = cards;
    m_words = StatusWords(chinese);
    m_pictures = std::move(pictures);
    m_icons.clear();
    setRowCount(rows);
    allCellsChanged();
}

QVariant DeviceCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const int card = index.row() * kColumnCount + index.column();
    if (card >= m_cards)
        return QVariant();
    const QStringList& record = m_records.at(card);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const StatusKind kind = statusKind(record.at(kStatus));
        return cardText(displayModel(record.at(kModel)), m_words.of(kind), record.at(kVirtualIp));
    }
    case Qt::ForegroundRole:
        return QBrush(cardTextColor(statusKind(record.at(kStatus))));
    case Qt::DecorationRole: {
        const QLatin1String picture = seriesPicture(displayModel(record.at(kModel)));
        auto icon = m_icons.find(picture.data());
        if (icon == m_icons.end())
            icon = m_icons.insert(picture.data(), m_pictures ? m_pictures(picture) : QIcon());
        return *icon;
    }
    case kStatusCodeRole:
        return record.at(kStatus);
    case kRecordRole:
        return record;
    default:
        return QVariant();
    }
}

} // namespace device_models
