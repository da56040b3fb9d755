#pragma once

// The model behind the card grid: three columns, each cell the card of one record, in reply order
// row by row. A card's text, colour and picture are made when a view asks for them, so a drawing
// costs next to nothing however many devices there are: a view asks only for the cards it shows.

#include "device_records.h"
#include "fixed_columns_model.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>

namespace device_models {

class DeviceCardModel final : public FixedColumnsModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 3;
    // The picture of a series, by its file name in "Parameter/HMI pic".
    using SeriesPictures = std::function<QIcon(QLatin1String fileName)>;

    explicit DeviceCardModel(QObject* parent = nullptr);

    // Shows the first `cards` records of `records` (each with all five fields) as cards, in a grid
    // of `rows` rows. The rows that stay keep their selection and current cell, as a table whose
    // contents are cleared and refilled does.
    void show(QList<QStringList> records, int cards, int rows, bool chinese, SeriesPictures pictures);

    // An empty cell of the grid (no card) has no data at all.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> m_records;
    int m_cards = 0;
    StatusWords m_words{false};
    SeriesPictures m_pictures;
    // Each series picture is read once per drawing and shared by its cards; the names are fixed
    // texts, known by where they are kept.
    mutable QHash<const char*, QIcon> m_icons;
};

} // namespace device_models
