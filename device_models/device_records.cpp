#include "device_records.h"

namespace device_models {

namespace {
// pick() decodes these with fromUtf8, so the literals must be compiled as UTF-8.
constexpr MessagePair kOfflineWord{"离线", "Offline"};
constexpr MessagePair kInactivatedWord{"未激活", "Inactivated"};
constexpr MessagePair kOnlineWord{"在线", "Online"};

// The first n characters (not UTF-16 units), so that a cut never splits a surrogate pair.
QString firstCharacters(const QString& text, int n) {
    // Counts UTF-16 units while stepping by character: for a letter followed by an emoji, n = 2
    // gives 1 + 2 = 3 units. A high surrogate at the very end counts as one unit, which keeps the
    // index inside the text.
    int units = 0;
    for (int chars = 0; chars < n && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}
} // namespace

StatusKind statusKind(const QString& statusCode) {
    if (statusCode == QLatin1String("0"))
        return StatusKind::Offline;
    if (statusCode == QLatin1String("2"))
        return StatusKind::Inactivated;
    // Every code other than "0" and "2" counts as online, including one not known here.
    return StatusKind::Online;
}

MessagePair statusWord(StatusKind kind) {
    switch (kind) {
    case StatusKind::Offline:
        return kOfflineWord;
    case StatusKind::Inactivated:
        return kInactivatedWord;
    case StatusKind::Online:
        break;
    }
    return kOnlineWord;
}

QColor listStatusColor(StatusKind kind) {
    switch (kind) {
    case StatusKind::Offline:
        return QColor(255, 0, 0);
    case StatusKind::Inactivated:
        return QColor(0, 0, 0);
    case StatusKind::Online:
        break;
    }
    return QColor(123, 176, 0);
}

QColor cardTextColor(StatusKind kind) {
    switch (kind) {
    case StatusKind::Offline:
        return QColor(QStringLiteral("red"));
    case StatusKind::Inactivated:
        return QColor(QStringLiteral("black"));
    case StatusKind::Online:
        break;
    }
    // Qt's named green is (0, 128, 0), so online cards are darker than the (123, 176, 0) used in
    // the list.
    return QColor(QStringLiteral("green"));
}

QString displayModel(const QString& modelAsReceived) {
    QString shown = modelAsReceived;
    shown.replace(QLatin1Char('^'), QLatin1Char('-'));
    return shown;
}

// A hit in one of the four fields is enough, and case matters. The status is not searched, so
// typing a status word finds only records that carry it in another field.
bool matchesSearch(const QStringList& record, const QString& searchText) {
    if (searchText.isEmpty())
        return true;
    return record.at(kVirtualIp).contains(searchText, Qt::CaseSensitive) ||
           record.at(kModel).contains(searchText, Qt::CaseSensitive) ||
           record.at(kRemark).contains(searchText, Qt::CaseSensitive) ||
           record.at(kName).contains(searchText, Qt::CaseSensitive);
}

QString shortRecordReason(int recordIndex, int fieldCount) {
    return QStringLiteral("record %1 has %2 fields, %3 expected")
        .arg(recordIndex)
        .arg(fieldCount)
        .arg(kRecordFieldCount);
}

ListPlan planList(const QList<QStringList>& itemList, const QString& searchText) {
    ListPlan plan;
    plan.records.reserve(itemList.size());
    for (int k = 0; k < itemList.size(); ++k) {
        const QStringList& record = itemList.at(k);
        // Neither the search nor the row can be made without all five fields; such a record ends
        // the drawing, and the rows before it stay.
        if (record.size() < kRecordFieldCount) {
            plan.shortRecord = k;
            plan.failure = shortRecordReason(k, record.size());
            break;
        }
        // The plan holds positions in itemList, not copies, so it is valid only for that list in
        // that order. If record 1 does not match and record 2 is short, the plan is {0} with
        // shortRecord 2.
        if (matchesSearch(record, searchText))
            plan.records.append(k);
    }
    return plan;
}

// Counts the full records before the first short one: with three full records and a short fourth,
// cards is 3 and shortRecord is also 3.
CardPlan planCards(const QList<QStringList>& itemList) {
    CardPlan plan;
    for (int k = 0; k < itemList.size(); ++k) {
        if (itemList.at(k).size() < kRecordFieldCount) {
            plan.shortRecord = k;
            plan.failure = shortRecordReason(k, itemList.at(k).size());
            break;
        }
        ++plan.cards;
    }
    return plan;
}

// The first matching prefix wins, and a model that matches none gets "X.png". The result points at
// a literal that lives as long as the program, which lets DeviceCardModel use its address as a
// cache key.
QLatin1String seriesPicture(const QString& shownModel) {
    static const char* const kSeries[][2] = {
        {"XA", "XA.png"}, {"XB", "XB.png"}, {"XC", "XC.png"}, {"XD", "XD.png"}, {"Y", "Y.png"}};
    for (const auto& series : kSeries) {
        if (shownModel.startsWith(QLatin1String(series[0]), Qt::CaseSensitive))
            return QLatin1String(series[1]);
    }
    return QLatin1String("X.png");
}

StatusWords::StatusWords(bool chinese) {
    // The enum value is the array index, so a new kind must be added to this list and fit the
    // array.
    for (const StatusKind kind : {StatusKind::Offline, StatusKind::Inactivated, StatusKind::Online})
        m_words[int(kind)] = pick(statusWord(kind), chinese);
}

QString cardText(const QString& shownModel, const QString& statusWord, const QString& virtualIp) {
    const QLatin1String blanks("  ");
    const QString model = firstCharacters(shownModel, 15);
    QString text;
    // Room for the exact result: three indents of 2, the three texts and two line breaks. A
    // 20-character model is cut to 15 first, so it adds 15.
    text.reserve(3 * blanks.size() + model.size() + statusWord.size() + virtualIp.size() + 2);
    text.append(blanks).append(model).append(QLatin1Char('\n'));
    text.append(blanks).append(statusWord).append(QLatin1Char('\n'));
    text.append(blanks).append(virtualIp);
    return text;
}

} // namespace device_models
