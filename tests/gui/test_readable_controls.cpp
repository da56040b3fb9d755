// Every combo box, line edit and push button of the window keeps its text readable in the style the
// program uses away from Windows, in both languages: at rest, with the keyboard focus, under the
// mouse and pressed, the highlighted entry of each combo's list, and each title of the list's
// header. A text counts as readable when enough of its pixels stand out from what lies beneath
// them: each state is drawn twice, with the text and with none, and the pixels that differ are
// compared.

#include "layout_window.h"
#include "readable_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace app;

namespace {

// Luma difference, out of 255, that a text pixel needs over its background to count; white on the
// combos' light grey selection (211) stays below it, black on white or white on the buttons' blue or
// red is far above it.
constexpr int kContrast = 100;
// Pixels of the text that must stand out: a few strokes of one glyph.
constexpr int kMinimumPixels = 12;

int luma(QRgb rgb) {
    return (299 * qRed(rgb) + 587 * qGreen(rgb) + 114 * qBlue(rgb)) / 1000;
}

// How many pixels of `withText` stand out from the same pixel of `withoutText`.
int standingOut(const QImage& withText, const QImage& withoutText) {
    if (withText.size() != withoutText.size())
        return -1;
    int pixels = 0;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            if (std::abs(luma(withText.pixel(x, y)) - luma(withoutText.pixel(x, y))) >= kContrast)
                ++pixels;
        }
    }
    return pixels;
}

QImage shot(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Draws `widget` with its text and with its text taken away, in whatever state it is in now.
int readablePixels(QWidget* widget) {
    const QImage withText = shot(widget);
    QImage withoutText;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            const QString text = combo->lineEdit()->text();
            combo->lineEdit()->setText(QString());
            withoutText = shot(widget);
            combo->lineEdit()->setText(text);
        } else {
            const int index = combo->currentIndex();
            const QString text = combo->itemText(index);
            combo->setItemText(index, QString());
            withoutText = shot(widget);
            combo->setItemText(index, text);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QString text = edit->text();
        const QString placeholder = edit->placeholderText();
        edit->setText(QString());
        edit->setPlaceholderText(QString());
        withoutText = shot(widget);
        edit->setText(text);
        edit->setPlaceholderText(placeholder);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const QString text = button->text();
        button->setText(QString());
        withoutText = shot(widget);
        button->setText(text);
    }
    return standingOut(withText, withoutText);
}

QString shownText(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    return QString();
}

} // namespace

class TestReadableControls final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::unique_ptr<LayoutWindow> m_windows[2]; // English, Chinese
    QPointer<QWidget> m_touched;

    // The window in that language with every panel shown, on the tab that holds the widget, and a
    // text in every field: what the user may see at some moment. One window per language.
    QWidget* prepare(const QString& name, bool chinese) {
        std::unique_ptr<LayoutWindow>& w = m_windows[chinese ? 1 : 0];
        if (!w) {
            w = std::make_unique<LayoutWindow>();
            w->startUp(chinese);
            layout::MainWindowUi& ui = w->ui;
            ui.groupCombo->addItem(QStringLiteral("Plant 7"));
            ui.userCombo->addItem(QStringLiteral("engineer@example.com"));
            ui.passwordEdit->setText(QStringLiteral("secret"));
            ui.searchEdit->setText(QStringLiteral("hall"));
            for (QLineEdit* path : {ui.managerToolFolderEdit, ui.openVpnFolderEdit, ui.vncFolderEdit,
                                    ui.folderPanelManagerToolEdit, ui.folderPanelOpenVpnEdit})
                path->setText(QStringLiteral("C:/Program Files/Tool"));
            for (QWidget* panel :
                 {static_cast<QWidget*>(ui.folderPanel), static_cast<QWidget*>(ui.signOutPanel),
                  static_cast<QWidget*>(ui.connectionPanel), static_cast<QWidget*>(ui.searchButton),
                  static_cast<QWidget*>(ui.searchEdit)})
                panel->show();
        }
        m_windows[chinese ? 0 : 1].reset(); // one window at a time has the focus
        w->window.show();
        QApplication::setActiveWindow(&w->window);
        if (!QTest::qWaitForWindowActive(&w->window))
            return nullptr;
        auto* widget = w->window.findChild<QWidget*>(name);
        if (!widget)
            return nullptr;
        for (int page = 0; page < w->ui.tabs->count(); ++page) {
            if (w->ui.tabs->widget(page)->isAncestorOf(widget))
                w->ui.tabs->setCurrentIndex(page);
        }
        m_touched = widget;
        return widget;
    }

private slots:
    void initTestCase() {
        // The style the program picks away from Windows (offscreen starts with Fusion).
        layout::useReadableStyle();
        QVERIFY(QApplication::style()->objectName() == QLatin1String("windows"));
        QVERIFY(m_root.isValid());
        QVERIFY(QDir::setCurrent(m_root.path()));
    }

    void cleanup() {
        if (m_touched) {
            m_touched->setAttribute(Qt::WA_UnderMouse, false);
            if (auto* button = qobject_cast<QPushButton*>(m_touched.data()))
                button->setDown(false);
            m_touched->clearFocus();
        }
    }

    void cleanupTestCase() {
        m_windows[0].reset();
        m_windows[1].reset();
        QDir::setCurrent(QDir::tempPath());
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("state");
        LayoutWindow names;
        names.startUp();
        QList<QWidget*> all;
        for (QWidget* widget : names.window.findChildren<QWidget*>()) {
            const bool kind =
                qobject_cast<QComboBox*>(widget) || qobject_cast<QPushButton*>(widget) ||
                (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parent()));
            if (kind && !widget->objectName().startsWith(QLatin1String("qt_")))
                all << widget;
        }
        std::sort(all.begin(), all.end(),
                  [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
        for (const bool chinese : {true, false}) {
            for (QWidget* widget : all) {
                // The line edits get a text of their own below; buttons with only an icon show none.
                if (qobject_cast<QPushButton*>(widget) && shownText(widget).trimmed().isEmpty())
                    continue;
                QStringList states{QStringLiteral("rest"), QStringLiteral("hover")};
                if (widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
                    states << QStringLiteral("focus");
                if (qobject_cast<QPushButton*>(widget))
                    states << QStringLiteral("pressed"); // a combo's pressed look is its open list, below
                for (const QString& state : states) {
                    QTest::addRow("%s %s %s", qPrintable(widget->objectName()), chinese ? "zh" : "en",
                                  qPrintable(state))
                        << widget->objectName() << chinese << state;
                }
            }
        }
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(bool, chinese);
        QFETCH(QString, state);
        QWidget* widget = prepare(name, chinese);
        QVERIFY(widget);
        QVERIFY2(!shownText(widget).trimmed().isEmpty(), "shows no text to read");
        if (state == QLatin1String("focus")) {
            widget->setFocus(Qt::TabFocusReason);
            QVERIFY(widget->hasFocus());
        } else if (state == QLatin1String("hover")) {
            widget->setAttribute(Qt::WA_UnderMouse, true);
        } else if (state == QLatin1String("pressed")) {
            qobject_cast<QPushButton*>(widget)->setDown(true);
        }
        const int pixels = readablePixels(widget);
        QVERIFY2(
            pixels >= kMinimumPixels,
            qPrintable(QStringLiteral("\"%1\": %2 pixels stand out").arg(shownText(widget)).arg(pixels)));
    }

    // The titles of the list's header, each a button that sorts its column.
    void listHeader_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("chinese");
        for (int section = 0; section < 8; ++section) {
            QTest::addRow("section %d zh", section) << section << true;
            QTest::addRow("section %d en", section) << section << false;
        }
    }
    void listHeader() {
        QFETCH(int, section);
        QFETCH(bool, chinese);
        auto* table = qobject_cast<QTableView*>(prepare(QStringLiteral("tableWidget"), chinese));
        QVERIFY(table);
        QHeaderView* header = table->horizontalHeader();
        const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                         header->height());
        QAbstractItemModel* model = table->model();
        const QString title = model->headerData(section, Qt::Horizontal).toString();
        const QImage withText =
            header->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        model->setHeaderData(section, Qt::Horizontal, QString());
        const QImage withoutText =
            header->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        model->setHeaderData(section, Qt::Horizontal, title);
        const int pixels = standingOut(withText, withoutText);
        QVERIFY2(pixels >= kMinimumPixels,
                 qPrintable(QStringLiteral("\"%1\": %2 pixels").arg(title).arg(pixels)));
    }

    // The highlighted entry of an open combo list.
    void comboListHighlight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chinese");
        for (const char* name : {"serverLocationComb", "DomainCombox", "NameCombox"}) {
            QTest::addRow("%s zh", name) << QString::fromLatin1(name) << true;
            QTest::addRow("%s en", name) << QString::fromLatin1(name) << false;
        }
    }
    void comboListHighlight() {
        QFETCH(QString, name);
        QFETCH(bool, chinese);
        auto* combo = qobject_cast<QComboBox*>(prepare(name, chinese));
        QVERIFY(combo);
        combo->setFocus(Qt::TabFocusReason);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex current = list->model()->index(combo->currentIndex(), 0);
        list->setCurrentIndex(current);
        QVERIFY(list->selectionModel()->isSelected(current));
        const QRect rect = list->visualRect(current);
        const QImage withText = list->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        const QString text = combo->itemText(current.row());
        combo->setItemText(current.row(), QString());
        const QImage withoutText =
            list->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        combo->setItemText(current.row(), text);
        combo->hidePopup();
        const int pixels = standingOut(withText, withoutText);
        QVERIFY2(pixels >= kMinimumPixels,
                 qPrintable(QStringLiteral("\"%1\": %2 pixels").arg(text).arg(pixels)));
    }
};

QTEST_MAIN(TestReadableControls)
#include "test_readable_controls.moc"
