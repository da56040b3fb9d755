#include "pictures.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace layout {

QString parameterPicture(const QString& fileName) {
    return QDir::current().filePath(QStringLiteral("Parameter/") + fileName);
}

QIcon parameterIcon(const QString& fileName) {
    const QString path = parameterPicture(fileName);
    QIcon icon(path);
    const QFileInfo file(path);
    // Qt itself would add only the one drawing for the largest scale of the screens at hand; a
    // window moved to another monitor needs the others too.
    for (const char* suffix : {"@2x.", "@3x."}) {
        const QString larger =
            file.dir().filePath(file.completeBaseName() + QLatin1String(suffix) + file.suffix());
        if (QFileInfo::exists(larger))
            icon.addFile(larger);
    }
    return icon;
}

} // namespace layout
