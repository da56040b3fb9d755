#include "app_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QTextCodec>

AppLog::AppLog(QString filePath) : m_filePath(std::move(filePath)) {}

void AppLog::setFilePath(const QString& filePath) {
    QMutexLocker lock(&m_mutex);
    m_filePath = filePath;
}

QString AppLog::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

void AppLog::warning(const QString& message) {
    write(QStringLiteral("WARNING"), message);
}

void AppLog::error(const QString& message) {
    write(QStringLiteral("ERROR"), message);
}

QString AppLog::formatLine(const QString& level, const QString& message) {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") + level +
           QStringLiteral(" - ") + message;
}

void AppLog::write(const QString& level, const QString& message) {
    const QString line = formatLine(level, message) + QStringLiteral("\r\n");
    // The locale codec is the ANSI code page on Windows and the locale's charset elsewhere.
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(line);
    QMutexLocker lock(&m_mutex);
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}
