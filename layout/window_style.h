#pragma once

#include <QtCore/QSize>
#include <QtGui/QFont>
#include <QtGui/QPalette>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QString;
class QWidget;

// The looks the main window's parts share: fonts, style sheets, the login group's palette and the
// small factories of widgets that recur with one look.
namespace layout::window_style {

extern const char* const kRegionGroupComboSheet;
extern const char* const kUserComboSheet;
extern const char* const kTabGradient;

// A font that sets only what is given, so that everything else is inherited from the parent.
QFont timesFont(int pointSize = -1, int weight = -1);

QPalette loginGroupPalette();

QPushButton* iconButton(QWidget* parent, const char* name, bool withIconSize = true);
QLineEdit* pathEdit(QWidget* parent, const char* name, int pointSize);
QComboBox* formCombo(QWidget* parent, const char* name, bool editable, QSize iconSize, const char* sheet);

// Item views build and style their scroll bars, headers and corner button in their constructor,
// before they carry a sheet of their own; those parts would keep the colours of the tab widget's
// gradient. Gives the view its sheet and has every part take its style anew from the view.
void setViewStyleSheet(QAbstractItemView* view, const QString& sheet);

QSplitter* horizontalSplitter(QWidget* parent, const char* name);

} // namespace layout::window_style
