#pragma once

// The cards of the grid. A fleet of fifty thousand devices makes fifty thousand cards, so a card
// keeps its text, status and picture in plain members instead of a list of role values; anything
// set on it later through the usual QTableWidgetItem calls is stored and wins as usual.

#include "device_records.h"
#include "list_cells.h"

#include <QIcon>
#include <QTableWidgetItem>

namespace devices {

class CardCell final : public QTableWidgetItem {
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;

    CardCell(const QString& text, StatusKind status, const QString& statusCode, const QIcon& icon);

    QVariant data(int role) const override;
    QTableWidgetItem* clone() const override { return new CardCell(*this); }

private:
    QString m_text;
    QString m_statusCode;
    QIcon m_icon;
    StatusKind m_status;
};

} // namespace devices
