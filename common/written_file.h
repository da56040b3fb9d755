#pragma once

// A file the program wrote, remembered by its content: another program may later write a file of
// the same name in the same place (another OpenVPN profile's "ca.crt"), and that file is not the
// program's to delete.

#include <QByteArray>
#include <QString>

struct WrittenFile {
    QString path;
    qint64 size = 0;
    QByteArray sha256; // raw digest of the content

    bool operator==(const WrittenFile& other) const {
        return path == other.path && size == other.size && sha256 == other.sha256;
    }
};

// What the program wrote to `path`.
WrittenFile writtenFile(const QString& path, const QByteArray& content);

// Whether `path` holds exactly what was written (false when it is gone or cannot be read).
bool holdsAsWritten(const WrittenFile& file);
