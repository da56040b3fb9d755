#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>

// The application log "PLR.log": warnings and errors only, appended, one CR LF line per record in
// the system's 8-bit code page. One instance is shared by every thread and module.
//
// A program left running for months must not fill the disk with it:
// - a run of identical records (same level, same message) is written once; when the run ends (a
//   different record, or the log is closed) one more line says how many times it was repeated;
// - past `kRollSize` bytes the file is renamed "PLR.log.1" (replacing an older one) and a new
//   "PLR.log" begins.
class AppLog final {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 kRollSize = 10 * 1024 * 1024;

    // Opens nothing yet: the file is opened per record so that it follows the path given here.
    explicit AppLog(QString filePath = QString());
    // Writes the count of a run of repeats that is still open.
    ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    void setFilePath(const QString& filePath);
    QString filePath() const;
    // The local time of each record; the system clock unless a test sets another.
    void setClock(Clock clock);
    // The size past which the file is rolled over; `kRollSize` unless a test sets another.
    void setRollSize(qint64 bytes);

    void warning(const QString& message);
    void error(const QString& message);

    // Ends a run of repeats now: writes its count, if it has one.
    void flush();

    // "2026-12-14 05:44:35,123 - WARNING - message" without the line end.
    static QString formatLine(const QDateTime& at, const QString& level, const QString& message);

private:
    void write(const QString& level, const QString& message);
    // The caller holds the mutex.
    void writeRepeatCount();
    void append(const QDateTime& at, const QString& level, const QString& message);

    mutable QMutex m_mutex;
    QString m_filePath;
    Clock m_clock;
    qint64 m_rollSize = kRollSize;
    // The last record written, and the repeats of it written since only as a count.
    QString m_lastLevel;
    QString m_lastMessage;
    int m_repeats = 0;
    QDateTime m_lastRepeatAt;
};
