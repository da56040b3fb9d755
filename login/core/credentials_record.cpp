/*
 * Builds the list in memory, then writes it as one private file or, when there is nothing to list,
 * removes the file. Writer and remover both take the path from recordPath, so they meet at the
 * same file.
 */
#include "credentials_record.h"

#include "private_file.h"

#include <QDir>
#include <QFile>

namespace login::credentials_record {

QString recordPath(const QString& installRoot) {
    return QDir(installRoot).filePath(QStringLiteral("Parameter/credentials.lst"));
}

QByteArray listBytes(const QList<WrittenFile>& files) {
    QString text;
    for (const WrittenFile& file : files) {
        if (file.path.isEmpty())
            continue;
        // Works on a copy, so the entry keeps its own separators: "C:/a/b" is listed as "C:\a\b".
        text += QString(file.path).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\r\n");
        text += QString::number(file.size) + QStringLiteral("\r\n");
        text += QString::fromLatin1(file.sha256.toHex()) + QStringLiteral("\r\n");
    }
    QByteArray bytes;
    // Low byte first on any machine: U+4E2D gives 2D 4E. No byte order mark is written.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

bool record(const QString& installRoot, const QList<WrittenFile>& files) {
    const QByteArray bytes = listBytes(files);
    // Also the case when no entry has a path.
    if (bytes.isEmpty())
        return forget(installRoot);
    return platform::writePrivateFile(recordPath(installRoot).toStdString(), bytes.toStdString()).ok;
}

bool forget(const QString& installRoot) {
    const QString path = recordPath(installRoot);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace login::credentials_record
