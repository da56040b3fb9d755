#include "window_style.h"

#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QWidget>

namespace layout::window_style {

namespace {

const QString kTimes = QStringLiteral("Times New Roman");

} // namespace

QFont timesFont(int pointSize, int weight) {
    QFont font;
    font.setFamily(kTimes);
    // Zero or a negative size leaves the size unset, so that the widget inherits it.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (weight >= 0) {
        // setBold can only give Normal or Bold, so the exact weight has to follow it: in the
        // reverse order QFont::Black would drop back to Bold.
        font.setBold(weight >= QFont::Bold);
        font.setWeight(weight);
    }
    return font;
}

const char* const kRegionGroupComboSheet = "background-color: rgb(255, 255, 255);\n"
                                           "border: 1px solid darkgray;\n"
                                           "selection-background-color: lightgray;\n"
                                           "selection-color: rgb(0, 0, 0);\n"
                                           "item {height: 21px;};";
const char* const kUserComboSheet = "background-color: rgb(255, 255, 255);\n"
                                    "border: 1px solid darkgray;\n"
                                    "selection-background-color: lightgray;\n"
                                    "selection-color: rgb(0, 0, 0);\n"
                                    "item {height: 22px;};";

// Runs from top to bottom only, as x1 equals x2. The last stop lies at about 0.74 and the spread
// is "pad", so the lowest quarter is plain rgb(67, 111, 255). With no selector, the declaration
// also reaches child widgets that have no background of their own.
const char* const kTabGradient =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0, 170, 255, 255), "
    "stop:0.142045 rgba(85, 170, 255, 255), stop:0.284091 rgba(0, 170, 255, 255), "
    "stop:0.414773 rgba(0, 170, 255, 255), stop:0.568182 rgba(0, 85, 255, 255), "
    "stop:0.738636 rgba(67, 111, 255, 255));";

QPalette loginGroupPalette() {
    QPalette palette;
    const QBrush black(QColor(0, 0, 0));
    const QBrush grey(QColor(227, 227, 227));
    const QBrush darkBlue(QColor(42, 42, 127));
    QBrush placeholder(QColor(0, 0, 0, 128));
    // As a fill this brush paints nothing, but it keeps its colour, which Qt reads for placeholder
    // text: black at alpha 128 of 255, about half strength.
    placeholder.setStyle(Qt::NoBrush);

    // The three groups are filled alike but for four roles: disabled widgets get dark blue instead
    // of black for WindowText, Text and ButtonText, and a deeper AlternateBase. Roles not set
    // here, such as Link, stay inherited.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setBrush(group, QPalette::WindowText, disabled ? darkBlue : black);
        palette.setBrush(group, QPalette::Button, grey);
        palette.setBrush(group, QPalette::Light, QBrush(QColor(213, 213, 255)));
        palette.setBrush(group, QPalette::Midlight, QBrush(QColor(149, 149, 255)));
        palette.setBrush(group, QPalette::Dark, darkBlue);
        palette.setBrush(group, QPalette::Mid, QBrush(QColor(56, 56, 170)));
        palette.setBrush(group, QPalette::Text, disabled ? darkBlue : black);
        palette.setBrush(group, QPalette::BrightText, QBrush(QColor(255, 255, 255)));
        palette.setBrush(group, QPalette::ButtonText, disabled ? darkBlue : black);
        palette.setBrush(group, QPalette::Base, grey);
        palette.setBrush(group, QPalette::Window, grey);
        palette.setBrush(group, QPalette::Shadow, black);
        palette.setBrush(group, QPalette::Highlight, QBrush(QColor(85, 170, 255)));
        palette.setBrush(group, QPalette::AlternateBase,
                         QBrush(disabled ? QColor(85, 85, 255) : QColor(170, 170, 255)));
        palette.setBrush(group, QPalette::ToolTipBase, QBrush(QColor(255, 255, 220)));
        palette.setBrush(group, QPalette::ToolTipText, black);
        palette.setBrush(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

QPushButton* iconButton(QWidget* parent, const char* name, bool withIconSize) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    if (withIconSize)
        button->setIconSize(QSize(30, 30));
    return button;
}

QLineEdit* pathEdit(QWidget* parent, const char* name, int pointSize) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Disabled, so the user cannot type a path; only code can set the text. It is drawn in the
    // palette's Disabled colour, which useReadableStyle darkens for the classic style.
    edit->setEnabled(false);
    edit->setFont(timesFont(pointSize));
    edit->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    return edit;
}

QComboBox* formCombo(QWidget* parent, const char* name, bool editable, QSize iconSize, const char* sheet) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumSize(QSize(0, 21));
    combo->setStyleSheet(QString::fromLatin1(sheet));
    // Only an editable combo has a line edit; for others lineEdit() returns null, which code
    // setting a placeholder has to check.
    combo->setEditable(editable);
    combo->setIconSize(iconSize);
    combo->setDuplicatesEnabled(true);
    combo->setFrame(false);
    return combo;
}

void setViewStyleSheet(QAbstractItemView* view, const QString& sheet) {
    view->setStyleSheet(sheet);
    for (QObject* child : view->children()) {
        // children() also lists objects that are not widgets, which the cast skips. A part that
        // had a sheet of its own loses it here.
        if (auto* part = qobject_cast<QWidget*>(child))
            part->setStyleSheet(QString()); // no sheet of its own: inherit the view's again
    }
}

// The splitter starts empty: a widget created with it as parent joins the row by itself, in order
// of creation.
QSplitter* horizontalSplitter(QWidget* parent, const char* name) {
    auto* connectButtonRow = new QSplitter(parent);
    connectButtonRow->setObjectName(QString::fromLatin1(name));
    connectButtonRow->setOrientation(Qt::Horizontal);
    return connectButtonRow;
}

} // namespace layout::window_style
