// The application log "PLR.log": the whole line as written (date, 24-hour time, milliseconds,
// level, message, CR LF, code page), a run of identical records written once with its count, and
// the roll-over past the size cap.

#include "app_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

QDateTime at(int year, int month, int day, int hour, int minute, int second, int ms) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A clock that moves one second on at each record, from 2026-05-01 10:00:00,000.
AppLog::Clock steppingClock() {
    auto next = std::make_shared<QDateTime>(at(2026, 5, 1, 10, 0, 0, 0));
    return [next] {
        const QDateTime now = *next;
        *next = next->addSecs(1);
        return now;
    };
}

// Records as "E:message" (error) or "W:message" (warning).
void writeRecords(AppLog& log, const QStringList& records) {
    for (const QString& record : records) {
        if (record.startsWith(QLatin1String("E:")))
            log.error(record.mid(2));
        else
            log.warning(record.mid(2));
    }
}

// The file's lines without their CR LF, each checked to end in CR LF.
QStringList lines(const QString& path) {
    const QString text = QString::fromLatin1(readAll(path));
    if (text.isEmpty())
        return {};
    if (!text.endsWith(QLatin1String("\r\n")))
        return {QStringLiteral("<no CR LF at the end>")};
    return text.chopped(2).split(QStringLiteral("\r\n"));
}

} // namespace

class TestAppLog final : public QObject {
    Q_OBJECT

private:
    QTextCodec* m_localeCodec = nullptr;

private slots:
    void initTestCase() { m_localeCodec = QTextCodec::codecForLocale(); }
    void cleanup() { QTextCodec::setCodecForLocale(m_localeCodec); }

    void wholeLine_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("codePage");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("one-digit fields are padded")
            << at(2026, 3, 4, 5, 6, 7, 8) << false << QStringLiteral("checkvpnlog_isconnect timeout")
            << QByteArray("ISO-8859-1")
            << QByteArray("2026-03-04 05:06:07,008 - WARNING - checkvpnlog_isconnect timeout\r\n");
        QTest::newRow("afternoon in 24 hours")
            << at(2026, 12, 31, 23, 59, 59, 999) << true << QStringLiteral("list_load error")
            << QByteArray("ISO-8859-1")
            << QByteArray("2026-12-31 23:59:59,999 - ERROR - list_load error\r\n");
        QTest::newRow("midnight") << at(2027, 1, 1, 0, 0, 0, 0) << true << QStringLiteral("x")
                                  << QByteArray("ISO-8859-1")
                                  << QByteArray("2027-01-01 00:00:00,000 - ERROR - x\r\n");
        QTest::newRow("noon, tens of milliseconds")
            << at(2026, 10, 10, 12, 30, 45, 50) << false << QStringLiteral("y") << QByteArray("ISO-8859-1")
            << QByteArray("2026-10-10 12:30:45,050 - WARNING - y\r\n");
        QTest::newRow("western code page")
            << at(2026, 6, 15, 13, 1, 2, 300) << true << QStringLiteral("Größe") << QByteArray("windows-1252")
            << QByteArray("2026-06-15 13:01:02,300 - ERROR - Gr\xf6\xdf"
                          "e\r\n");
        QTest::newRow("Chinese code page")
            << at(2026, 6, 15, 13, 1, 2, 300) << false << QStringLiteral("请检查") << QByteArray("GBK")
            << QByteArray("2026-06-15 13:01:02,300 - WARNING - "
                          "\xc7\xeb\xbc\xec\xb2\xe9\r\n");
    }
    void wholeLine() {
        QFETCH(QDateTime, time);
        QFETCH(bool, error);
        QFETCH(QString, message);
        QFETCH(QByteArray, codePage);
        QFETCH(QByteArray, line);
        QTextCodec* codec = QTextCodec::codecForName(codePage);
        QVERIFY(codec);
        QTextCodec::setCodecForLocale(codec);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PLR.log"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier line\r\n"); // appended to, never truncated
        old.close();
        {
            AppLog log(path);
            log.setClock([time] { return time; });
            if (error)
                log.error(message);
            else
                log.warning(message);
        }
        QCOMPARE(readAll(path), QByteArray("earlier line\r\n") + line);
    }

    void repeatedRecords_data() {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("expected"); // "HH:mm:ss - LEVEL - message" of each line
        QTest::newRow("one record") << QStringList{QStringLiteral("E:a")}
                                    << QStringList{QStringLiteral("10:00:00 - ERROR - a")};
        QTest::newRow("a run ended by another record")
            << QStringList{QStringLiteral("E:a"), QStringLiteral("E:a"), QStringLiteral("E:a"),
                           QStringLiteral("W:b")}
            << QStringList{QStringLiteral("10:00:00 - ERROR - a"),
                           QStringLiteral("10:00:02 - ERROR - a (repeated 2 times)"),
                           QStringLiteral("10:00:03 - WARNING - b")};
        QTest::newRow("a run still open when the log closes")
            << QStringList{QStringLiteral("W:a"), QStringLiteral("W:a")}
            << QStringList{QStringLiteral("10:00:00 - WARNING - a"),
                           QStringLiteral("10:00:01 - WARNING - a (repeated 1 time)")};
        QTest::newRow("same message, other level")
            << QStringList{QStringLiteral("E:a"), QStringLiteral("W:a"), QStringLiteral("E:a")}
            << QStringList{QStringLiteral("10:00:00 - ERROR - a"), QStringLiteral("10:00:01 - WARNING - a"),
                           QStringLiteral("10:00:02 - ERROR - a")};
        QTest::newRow("an interrupted run is two runs")
            << QStringList{QStringLiteral("E:a"), QStringLiteral("E:a"), QStringLiteral("E:b"),
                           QStringLiteral("E:a"), QStringLiteral("E:a"), QStringLiteral("E:a")}
            << QStringList{QStringLiteral("10:00:00 - ERROR - a"),
                           QStringLiteral("10:00:01 - ERROR - a (repeated 1 time)"),
                           QStringLiteral("10:00:02 - ERROR - b"), QStringLiteral("10:00:03 - ERROR - a"),
                           QStringLiteral("10:00:05 - ERROR - a (repeated 2 times)")};
    }
    void repeatedRecords() {
        QFETCH(QStringList, records);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PLR.log"));
        {
            AppLog log(path);
            log.setClock(steppingClock());
            writeRecords(log, records);
        }
        QStringList got;
        for (const QString& line : lines(path)) {
            QVERIFY2(line.startsWith(QLatin1String("2026-05-01 ")), qPrintable(line));
            got << line.mid(11, 8) + line.mid(23);
        }
        QCOMPARE(got, expected);
    }

    // The first record of a run is in the file at once; only the repeats wait for the run's end.
    void firstRecordIsWrittenAtOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PLR.log"));
        AppLog log(path);
        log.setClock(steppingClock());
        log.error(QStringLiteral("ping_Isconnect x"));
        log.error(QStringLiteral("ping_Isconnect x"));
        QCOMPARE(lines(path),
                 QStringList{QStringLiteral("2026-05-01 10:00:00,000 - ERROR - ping_Isconnect x")});
        log.flush();
        QCOMPARE(lines(path).size(), 2);
    }

    void rollsOverPastTheCap() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PLR.log"));
        AppLog log(path);
        log.setClock(steppingClock());
        // Each line is 38 bytes: "2026-05-01 10:00:00,000 - ERROR - rN\r\n" with N one digit.
        log.setRollSize(100);
        for (int n = 0; n < 5; ++n)
            log.error(QStringLiteral("r%1").arg(n));
        // r0 r1 fill 78 bytes; r2 would pass 100: the file rolls, and so again before r4.
        const auto messages = [](const QString& file) {
            QStringList texts;
            for (const QString& line : lines(file))
                texts << line.section(QStringLiteral(" - "), 2);
            return texts;
        };
        QCOMPARE(messages(path), QStringList{QStringLiteral("r4")});
        QCOMPARE(messages(path + QStringLiteral(".1")),
                 (QStringList{QStringLiteral("r2"), QStringLiteral("r3")}));
        QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
    }

    void defaultCapIsTenMegabytes() {
        QCOMPARE(AppLog::kRollSize, qint64(10 * 1024 * 1024));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PLR.log"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(AppLog::kRollSize - 10));
        big.close();
        AppLog log(path);
        log.error(QStringLiteral("x")); // 37 bytes: past the cap
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), AppLog::kRollSize - 10);
        QCOMPARE(lines(path).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppLog)
#include "test_app_log.moc"
