#pragma once

// What the device views show for a device record, without any widget: the status words and
// colours, the model as shown, the search test, the series picture and the card text. The views
// (their models beside this file) show these in the two tables.

#include "messages.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace device_models {

// Field positions of a device record.
enum RecordField : int { kName = 0, kVirtualIp = 1, kStatus = 2, kRemark = 3, kModel = 4 };
inline constexpr int kRecordFieldCount = 5;

// The device's status code, kept on the list's virtual-IP cell and on each card.
inline constexpr int kStatusCodeRole = Qt::UserRole;
// The whole record (QStringList) behind any cell of a row of the list, or behind a card: what
// assistive technology reads about the device.
inline constexpr int kRecordRole = Qt::UserRole + 1;

// The only status code that lets a device's buttons or card start anything.
inline bool launchesTools(const QString& statusCode) {
    return statusCode == QLatin1String("1");
}

enum class StatusKind { Offline, Inactivated, Online };
// "0" offline, "2" inactivated, every other code online (for the word and colour only).
StatusKind statusKind(const QString& statusCode);
MessagePair statusWord(StatusKind kind);
// The online word of a language: what the not-online hint compares the status cell with.
inline QString onlineWord(bool chinese) {
    return pick(statusWord(StatusKind::Online), chinese);
}

// The status cell's text colour in the list: red, black or green-yellow.
QColor listStatusColor(StatusKind kind);
// The card's text colour, as its style sheet names it: "red", "black" or "green".
QColor cardTextColor(StatusKind kind);

// The model as the views show it: the service sends each "-" of a model as "^".
QString displayModel(const QString& modelAsReceived);

// Whether a complete record passes the list's search: the text, exactly as typed and
// case-sensitively, is a part of the virtual IP, the model as received, the remark or the device
// name. An empty text passes every record.
bool matchesSearch(const QStringList& record, const QString& searchText);

// The rows the list draws: the indices of the records that pass the search, in reply order, up to
// the first record that has fewer than five fields, which ends the drawing.
struct ListPlan {
    QVector<int> records;
    int shortRecord = -1; // index of the record that ended the drawing, -1 when none did
    QString failure;      // why, for the log
};
ListPlan planList(const QList<QStringList>& itemList, const QString& searchText);

// The cards the grid draws: every record up to the first one with fewer than five fields.
struct CardPlan {
    int cards = 0;
    int shortRecord = -1;
    QString failure;
};
CardPlan planCards(const QList<QStringList>& itemList);

// Grid geometry for a grid of width w and height h holding n records.
inline int cardColumnWidth(int w) {
    return int(w / 3.0 - 10);
}
inline int cardRowHeight(int h) {
    return int(h / 5.0);
}
inline int cardGridRows(int n) {
    return n / 3 + 2;
}

// The picture of a model's series, a file name in "Parameter/HMI pic"; the test sees the whole
// model as shown (with "-"), case-sensitively.
QLatin1String seriesPicture(const QString& shownModel);

// The three status words of one language, made once for a whole drawing.
class StatusWords {
public:
    explicit StatusWords(bool chinese);
    const QString& of(StatusKind kind) const { return m_words[int(kind)]; }

private:
    QString m_words[3];
};

// The card's three lines: the model as shown (first 15 characters), the status word and the
// virtual IP, each behind two blanks, joined by LF.
QString cardText(const QString& shownModel, const QString& statusWord, const QString& virtualIp);

// Why a short record ends a drawing, for the log.
QString shortRecordReason(int recordIndex, int fieldCount);

} // namespace device_models
