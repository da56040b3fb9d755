/*
 * Stores the list of credential files as UTF-16LE text in one file under the install root. record
 * replaces the whole list on each call and passes to forget when no path is left.
 */
#include "credentials_record.h"

#include "private_file.h"

#include <QDir>
#include <QFile>

namespace credentials_record {

QString recordPath(const QString& installRoot) {
    return QDir(installRoot).filePath(QStringLiteral("Parameter/credentials.lst"));
}

QByteArray listBytes(const QStringList& paths) {
    QString text;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            text += QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\r\n");
    }
    QByteArray bytes;
    // Low byte first: 'A' (U+0041) becomes 41 00. No byte order mark is written.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

bool record(const QString& installRoot, const QStringList& paths) {
    const QByteArray bytes = listBytes(paths);
    if (bytes.isEmpty())
        return forget(installRoot);
    return platform::writePrivateFile(recordPath(installRoot).toStdString(), bytes.toStdString()).ok;
}

bool forget(const QString& installRoot) {
    const QString path = recordPath(installRoot);
    // A list that is already absent counts as success.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace credentials_record
