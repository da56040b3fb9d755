#pragma once

#include <QtCore/QString>

// The path of a picture in the "Parameter" folder of the working directory, taken now: pictures are
// located at the moment of use, like every other file of the program.
QString parameterPicture(const QString& fileName);
