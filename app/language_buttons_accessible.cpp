/*
 * Gives chosen radio buttons an accessible description whose toggle and press actions perform a
 * real click. makeAccessibleToggleAClick marks a button with a property, and the factory
 * registered with Qt builds the description for marked buttons only; other widgets fall through to
 * Qt's own.
 */
#include "language_buttons_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace app {

namespace {

constexpr char kToggleIsAClick[] = "accessibleToggleIsAClick";

class ClickingRadioButton final : public QAccessibleWidget {
public:
    explicit ClickingRadioButton(QRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text(); // the captions carry no mnemonic
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled())
            names << toggleAction();
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        // A disabled button ignores both actions, and neither is passed on to the base class.
        if (actionName == toggleAction() || actionName == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
};

// Null tells Qt to try its other factories; an unset property reads as false, so unmarked radio
// buttons end there too.
QAccessibleInterface* clickingRadioFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QRadioButton") || !object->property(kToggleIsAClick).toBool())
        return nullptr;
    return new ClickingRadioButton(static_cast<QRadioButton*>(object));
}

} // namespace

void makeAccessibleToggleAClick(QRadioButton* button) {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(clickingRadioFactory);
        installed = true;
    }
    // Set before the query below: the query may call the factory, which declines a button without
    // the mark.
    button->setProperty(kToggleIsAClick, true);
    // A description Qt made before, with assistive technology listening, gives way.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button);
    // Once the old description is deleted, the next query builds a ClickingRadioButton.
    if (made && !dynamic_cast<ClickingRadioButton*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace app
