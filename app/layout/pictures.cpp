/*
 * Joins the name to the current directory without checking the file exists.
 */
#include "pictures.h"

#include <QtCore/QDir>

QString parameterPicture(const QString& fileName) {
    return QDir::current().filePath(QStringLiteral("Parameter/") + fileName);
}
