/*
 * Turns warnings and errors into time-stamped lines in a log file, folding identical neighbours
 * into a count and rolling the file by size. Both levels go through write(), which either counts a
 * repeat or closes the open run and appends the new record. The mutex is not recursive: write(),
 * flush() and the setters lock it once, and writeRepeatCount() and append() run under that lock
 * without taking it again.
 */
#include "app_log.h"

#include <QFile>
#include <QMutexLocker>
#include <QTextCodec>

AppLog::AppLog(QString filePath)
    : m_filePath(std::move(filePath)), m_clock([] { return QDateTime::currentDateTime(); }) {}

AppLog::~AppLog() {
    flush();
}

void AppLog::setFilePath(const QString& filePath) {
    QMutexLocker lock(&m_mutex);
    writeRepeatCount(); // a run belongs to the file it began in
    m_filePath = filePath;
}

QString AppLog::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

void AppLog::setClock(Clock clock) {
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void AppLog::setRollSize(qint64 bytes) {
    QMutexLocker lock(&m_mutex);
    m_rollSize = bytes;
}

void AppLog::warning(const QString& message) {
    write(QStringLiteral("WARNING"), message);
}

void AppLog::error(const QString& message) {
    write(QStringLiteral("ERROR"), message);
}

void AppLog::flush() {
    QMutexLocker lock(&m_mutex);
    writeRepeatCount();
}

QString AppLog::formatLine(const QDateTime& at, const QString& level, const QString& message) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") + level +
           QStringLiteral(" - ") + message;
}

void AppLog::write(const QString& level, const QString& message) {
    QMutexLocker lock(&m_mutex);
    const QDateTime now = m_clock();
    // Four identical warnings in a row give one full line at once and, when the run ends, a second
    // line ending in "(repeated 3 times)".
    if (level == m_lastLevel && message == m_lastMessage) {
        ++m_repeats;
        m_lastRepeatAt = now;
        return;
    }
    writeRepeatCount();
    append(now, level, message);
    m_lastLevel = level;
    m_lastMessage = message;
}

void AppLog::writeRepeatCount() {
    if (m_repeats > 0) {
        const QString count = m_repeats == 1 ? QStringLiteral(" (repeated 1 time)")
                                             : QStringLiteral(" (repeated %1 times)").arg(m_repeats);
        append(m_lastRepeatAt, m_lastLevel, m_lastMessage + count);
    }
    // Clearing the level makes the next record start afresh even if its text is the same, since no
    // record has an empty level.
    m_repeats = 0;
    m_lastLevel.clear();
    m_lastMessage.clear();
}

void AppLog::append(const QDateTime& at, const QString& level, const QString& message) {
    if (m_filePath.isEmpty())
        return;
    const QString line = formatLine(at, level, message) + QStringLiteral("\r\n");
    // The locale codec is the ANSI code page on Windows and the locale's charset elsewhere.
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(line);
    QFile file(m_filePath);
    const qint64 size = file.exists() ? file.size() : 0;
    // An empty file is not rolled, so a record larger than the limit is still written whole. With
    // a limit of 1000, a 950-byte file and a 60-byte line roll first.
    if (size > 0 && size + bytes.size() > m_rollSize) {
        const QString older = m_filePath + QStringLiteral(".1");
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(older);
        QFile::rename(m_filePath, older);
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}
