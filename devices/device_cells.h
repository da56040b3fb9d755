#pragma once

// The cells of the two device views. A fleet of ten thousand devices makes fifty thousand list
// cells, so a cell keeps its text and the looks the views give it in plain members, derived from
// the device's status, instead of a list of role values; anything set on it later through the
// usual QTableWidgetItem calls is stored and wins as usual.

#include "device_records.h"

#include <QIcon>
#include <QTableWidgetItem>

namespace devices {

// The device's status code, kept on the list's virtual-IP cell and on each card: a sort moves whole
// rows, so the buttons of a row stay bound to its own device.
inline constexpr int kStatusCodeRole = Qt::UserRole;

class DeviceCell final : public QTableWidgetItem {
public:
    enum class Kind : quint8 {
        Text,       // a list cell: centred text
        ListStatus, // the list's status word: centred, with the status font and colour
        Card,       // a card: three lines in the status colour, with the series picture
    };

    // The item type of every device cell.
    static constexpr int kType = QTableWidgetItem::UserType + 1;

    DeviceCell(Kind kind, const QString& text, StatusKind status = StatusKind::Online,
               const QString& statusCode = QString(), const QIcon& icon = QIcon());

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    // The list sorts its cells as text, case-sensitively, character by character.
    bool operator<(const QTableWidgetItem& other) const override;
    // The text the list sorts by.
    QString sortText() const { return m_textSet ? text() : m_text; }
    // Trades everything this cell holds with `other`, each staying in its place in the table;
    // `spare` is scratch space for what the base class holds.
    void swapContents(DeviceCell& other, QTableWidgetItem& spare);
    QTableWidgetItem* clone() const override { return new DeviceCell(*this); }

private:
    QString m_text;
    QString m_statusCode;
    QIcon m_icon;
    Kind m_kind;
    StatusKind m_status;
    bool m_textSet = false; // the text was set after construction and lives in the base
};

} // namespace devices
