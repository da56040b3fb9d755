#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>

namespace layout {

// The path of a picture in the "Parameter" folder of the working directory, taken now: pictures are
// located at the moment of use, like every other file of the program.
QString parameterPicture(const QString& fileName);

// A picture of the "Parameter" folder with its larger drawings beside it ("name@2x.png",
// "name@3x.png"), so that each display scale draws from one at least as large as it shows. A missing
// file adds nothing: with none of them, the icon is empty.
QIcon parameterIcon(const QString& fileName);

} // namespace layout
