#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// The application log "PLR.log": warnings and errors only, appended, one CR LF line per record in
// the system's 8-bit code page. One instance is shared by every thread and module.
class AppLog final {
public:
    // Opens nothing yet: the file is opened per record so that it follows the path given here.
    explicit AppLog(QString filePath = QString());

    void setFilePath(const QString& filePath);
    QString filePath() const;

    void warning(const QString& message);
    void error(const QString& message);
    // Below the threshold: accepted and dropped, so that callers can say what the program does.
    void debug(const QString&) {}

    // "2026-12-14 05:44:35,123 - WARNING - message" without the line end.
    static QString formatLine(const QString& level, const QString& message);

private:
    void write(const QString& level, const QString& message);

    mutable QMutex m_mutex;
    QString m_filePath;
};
