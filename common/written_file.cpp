#include "written_file.h"

#include <QCryptographicHash>
#include <QFile>

WrittenFile writtenFile(const QString& path, const QByteArray& content) {
    return WrittenFile{path, content.size(), QCryptographicHash::hash(content, QCryptographicHash::Sha256)};
}

bool holdsAsWritten(const WrittenFile& file) {
    QFile found(file.path);
    if (!found.open(QIODevice::ReadOnly) || found.size() != file.size)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&found))
        return false;
    return hash.result() == file.sha256;
}
