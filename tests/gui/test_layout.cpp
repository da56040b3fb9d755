// The main window's widget tree, stacking, focus chain, sizes and the start-up decoration.

#include "device_list_model.h"
#include "layout_window.h"
#include "pictures.h"
#include "temp_install_root.h"
#include "window_decoration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace app;

namespace {

// Fills the list with `n` devices, through the model the layout gave it.
void showDevices(QTableView* table, int n) {
    QList<QStringList> records;
    for (int k = 0; k < n; ++k)
        records << QStringList{QStringLiteral("n%1").arg(k), QStringLiteral("10.8.1.%1").arg(k),
                               QStringLiteral("1"), QStringLiteral("r"), QStringLiteral("X")};
    // The rows are named by their index in `records`, and appending 0 to n - 1 in turn keeps the
    // records' order in the list.
    device_models::ListRows rows(records, true);
    for (int k = 0; k < n; ++k)
        rows.append(k);
    // The cast gives null when the table holds a model of another class. QVERIFY then leaves only
    // this helper: the test is marked as failed, but the calling test function goes on with its
    // next line.
    auto* model = qobject_cast<device_models::DeviceListModel*>(table->model());
    QVERIFY(model);
    model->show(rows);
}

// Every widget and layout member of the layout object under its object name, written out: a member
// may be renamed, the object name, which the tests and the style find widgets by, may not.
QHash<QString, QObject*> members(const layout::MainWindowUi& ui) {
    // The key is the object name and the value the member behind it, stored as plain QObject so
    // that all widget classes fit in one table. A name written twice would collapse into one
    // entry; everyMemberIsInTheTree() notices that by comparing the size with kWidgets.
    return {
        {QStringLiteral("centralwidget"), ui.centralWidget},
        {QStringLiteral("tabWidget"), ui.tabs},
        {QStringLiteral("tab"), ui.loginTab},
        {QStringLiteral("tab_2"), ui.userTab},
        {QStringLiteral("groupBox"), ui.loginGroup},
        {QStringLiteral("errorlabel"), ui.loginMessageLabel},
        {QStringLiteral("loginprogressBar"), ui.loginProgressBar},
        {QStringLiteral("splitter_2"), ui.loginButtonRow},
        {QStringLiteral("othersetpushButton"), ui.othersButton},
        {QStringLiteral("urlpushButton"), ui.portalLinkButton},
        {QStringLiteral("loginButton"), ui.loginButton},
        {QStringLiteral("layoutWidget"), ui.loginFormWidget},
        {QStringLiteral("label_5"), ui.titleLabel},
        {QStringLiteral("serverLocationComb"), ui.regionCombo},
        {QStringLiteral("DomainCombox"), ui.groupCombo},
        {QStringLiteral("NameCombox"), ui.userCombo},
        {QStringLiteral("passwordEdit"), ui.passwordEdit},
        {QStringLiteral("RememberPassW_CheckBox"), ui.rememberPasswordCheck},
        {QStringLiteral("select_dir_frame"), ui.folderPanel},
        {QStringLiteral("layoutWidget_2"), ui.folderPanelWidget},
        {QStringLiteral("ornith_lineEdit_2"), ui.folderPanelManagerToolEdit},
        {QStringLiteral("selectdirpushButton_2"), ui.folderPanelManagerToolButton},
        {QStringLiteral("openvpn_lineEdit_2"), ui.folderPanelOpenVpnEdit},
        {QStringLiteral("select_vpn_pushButton_2"), ui.folderPanelOpenVpnButton},
        {QStringLiteral("select_dir_pushButton"), ui.folderPanelConfirmButton},
        {QStringLiteral("layoutWidget1"), ui.languageWidget},
        {QStringLiteral("china_radioButton"), ui.chineseRadio},
        {QStringLiteral("english_radioButton"), ui.englishRadio},
        {QStringLiteral("tableWidget"), ui.deviceList},
        {QStringLiteral("groupBox_2"), ui.userGroup},
        {QStringLiteral("errorlabel_2"), ui.userMessageLabel},
        {QStringLiteral("SearchlineEdit"), ui.searchEdit},
        {QStringLiteral("SearchButton"), ui.searchButton},
        {QStringLiteral("view_tableWidget"), ui.deviceCards},
        {QStringLiteral("userinfolabel"), ui.userInfoLabel},
        {QStringLiteral("confirmframe"), ui.signOutPanel},
        {QStringLiteral("confirmlabel"), ui.signOutQuestionLabel},
        {QStringLiteral("splitter_3"), ui.signOutButtonRow},
        {QStringLiteral("confirmpushButton"), ui.signOutConfirmButton},
        {QStringLiteral("cancelpushButton"), ui.signOutCancelButton},
        {QStringLiteral("connect_frame"), ui.connectionPanel},
        {QStringLiteral("connect_listWidget"), ui.openVpnLogView},
        {QStringLiteral("connect_progressBar"), ui.connectProgressBar},
        {QStringLiteral("splitter"), ui.connectButtonRow},
        {QStringLiteral("connect_pushButton"), ui.connectButton},
        {QStringLiteral("disconnect_pushButton"), ui.disconnectButton},
        {QStringLiteral("layoutWidget2"), ui.folderRowsWidget},
        {QStringLiteral("splitter_5"), ui.openVpnFolderRow},
        {QStringLiteral("openvpn_lineEdit"), ui.openVpnFolderEdit},
        {QStringLiteral("select_vpn_pushButton"), ui.openVpnFolderButton},
        {QStringLiteral("splitter_6"), ui.vncFolderRow},
        {QStringLiteral("vnc_lineEdit"), ui.vncFolderEdit},
        {QStringLiteral("select_vnc_pushButton"), ui.vncFolderButton},
        {QStringLiteral("splitter_4"), ui.managerToolFolderRow},
        {QStringLiteral("ornith_lineEdit"), ui.managerToolFolderEdit},
        {QStringLiteral("selectdirpushButton"), ui.managerToolFolderButton},
        {QStringLiteral("splitter_7"), ui.toolbar},
        {QStringLiteral("set_pushButton"), ui.tunnelButton},
        {QStringLiteral("refresh_pushButton"), ui.refreshButton},
        {QStringLiteral("picturepushButton"), ui.cardsViewButton},
        {QStringLiteral("listpushButton"), ui.listViewButton},
        {QStringLiteral("vnc_pushButton"), ui.vncButton},
        {QStringLiteral("signoutButton"), ui.signOutButton},
    };
}

// A default QRect is null, and that is how widgetTree() knows to leave the geometry of such a row
// unchecked.
const QRect kShared; // placed by a splitter or a layout: no geometry of its own

// One expected widget. The strings are plain Latin-1 literals, turned into QString when the test
// rows are made.
struct WidgetRow {
    const char* name;
    // The exact class reported by the meta object; a base class such as QWidget does not match a
    // QLabel.
    const char* className;
    // The object name of the direct parent, except for the two pages of the tab widget, which
    // widgetTree() checks by their page index.
    const char* parent;
    // Position and size in the coordinates of the parent, as QWidget::geometry() gives them.
    QRect geometry;
};

// Each row becomes one run of widgetTree(), with the object name as its tag. A widget added here
// needs its entry in members() too, and the other way round, because the two tables are compared
// by size.
const WidgetRow kWidgets[] = {
    {"centralwidget", "QWidget", "MainWindow", kShared},
    {"tabWidget", "QTabWidget", "centralwidget", QRect(0, 0, 1180, 800)},
    {"tab", "QWidget", "tabWidget", kShared},
    {"tab_2", "QWidget", "tabWidget", kShared},
    {"groupBox", "QGroupBox", "tab", QRect(390, 120, 401, 491)},
    {"errorlabel", "QLabel", "groupBox", QRect(50, 380, 281, 31)},
    {"loginprogressBar", "QProgressBar", "groupBox", QRect(50, 310, 291, 21)},
    {"splitter_2", "QSplitter", "groupBox", QRect(0, 410, 391, 40)},
    {"othersetpushButton", "QPushButton", "splitter_2", kShared},
    {"urlpushButton", "QPushButton", "splitter_2", kShared},
    {"loginButton", "QPushButton", "groupBox", QRect(50, 330, 291, 41)},
    {"layoutWidget", "QWidget", "groupBox", QRect(50, 40, 291, 271)},
    {"label_5", "QLabel", "layoutWidget", kShared},
    {"serverLocationComb", "QComboBox", "layoutWidget", kShared},
    {"DomainCombox", "QComboBox", "layoutWidget", kShared},
    {"NameCombox", "QComboBox", "layoutWidget", kShared},
    {"passwordEdit", "QLineEdit", "layoutWidget", kShared},
    {"RememberPassW_CheckBox", "QCheckBox", "layoutWidget", kShared},
    {"select_dir_frame", "QFrame", "groupBox", QRect(10, 10, 381, 401)},
    {"layoutWidget_2", "QWidget", "select_dir_frame", QRect(10, 40, 361, 141)},
    {"ornith_lineEdit_2", "QLineEdit", "layoutWidget_2", kShared},
    {"selectdirpushButton_2", "QPushButton", "layoutWidget_2", kShared},
    {"openvpn_lineEdit_2", "QLineEdit", "layoutWidget_2", kShared},
    {"select_vpn_pushButton_2", "QPushButton", "layoutWidget_2", kShared},
    {"select_dir_pushButton", "QPushButton", "select_dir_frame", QRect(245, 340, 121, 41)},
    {"layoutWidget1", "QWidget", "groupBox", QRect(50, 450, 281, 31)},
    {"china_radioButton", "QRadioButton", "layoutWidget1", kShared},
    {"english_radioButton", "QRadioButton", "layoutWidget1", kShared},
    {"tableWidget", "QTableView", "tab_2", QRect(10, 89, 1156, 671)},
    {"groupBox_2", "QGroupBox", "tab_2", QRect(0, 50, 1178, 740)},
    {"errorlabel_2", "QLabel", "groupBox_2", QRect(570, 0, 421, 21)},
    {"SearchlineEdit", "QLineEdit", "groupBox_2", QRect(20, 10, 461, 21)},
    {"SearchButton", "QPushButton", "groupBox_2", QRect(500, 10, 75, 23)},
    {"view_tableWidget", "QTableView", "tab_2", QRect(10, 70, 1156, 690)},
    {"userinfolabel", "QLabel", "tab_2", QRect(10, 10, 831, 31)},
    {"confirmframe", "QFrame", "tab_2", QRect(830, 50, 341, 161)},
    {"confirmlabel", "QLabel", "confirmframe", QRect(21, 16, 301, 61)},
    {"splitter_3", "QSplitter", "confirmframe", QRect(70, 100, 231, 41)},
    {"confirmpushButton", "QPushButton", "splitter_3", kShared},
    {"cancelpushButton", "QPushButton", "splitter_3", kShared},
    {"connect_frame", "QFrame", "tab_2", QRect(10, 70, 1158, 700)},
    {"connect_listWidget", "QListWidget", "connect_frame", QRect(10, 109, 1141, 580)},
    {"connect_progressBar", "QProgressBar", "connect_frame", QRect(300, 10, 841, 25)},
    {"splitter", "QSplitter", "connect_frame", QRect(10, 6, 271, 30)},
    {"connect_pushButton", "QPushButton", "splitter", kShared},
    {"disconnect_pushButton", "QPushButton", "splitter", kShared},
    {"layoutWidget2", "QWidget", "connect_frame", QRect(11, 43, 1131, 61)},
    {"splitter_5", "QSplitter", "layoutWidget2", kShared},
    {"openvpn_lineEdit", "QLineEdit", "splitter_5", kShared},
    {"select_vpn_pushButton", "QPushButton", "splitter_5", kShared},
    {"splitter_6", "QSplitter", "layoutWidget2", kShared},
    {"vnc_lineEdit", "QLineEdit", "splitter_6", kShared},
    {"select_vnc_pushButton", "QPushButton", "splitter_6", kShared},
    {"splitter_4", "QSplitter", "layoutWidget2", kShared},
    {"ornith_lineEdit", "QLineEdit", "splitter_4", kShared},
    {"selectdirpushButton", "QPushButton", "splitter_4", kShared},
    {"splitter_7", "QSplitter", "tab_2", QRect(867, 10, 301, 36)},
    {"set_pushButton", "QPushButton", "splitter_7", kShared},
    {"refresh_pushButton", "QPushButton", "splitter_7", kShared},
    {"picturepushButton", "QPushButton", "splitter_7", kShared},
    {"listpushButton", "QPushButton", "splitter_7", kShared},
    {"vnc_pushButton", "QPushButton", "splitter_7", kShared},
    {"signoutButton", "QPushButton", "splitter_7", kShared},
};

// The order is what is being tested: focusChain() compares each name with the one after it.
// tabKeyWalksTheLoginForm() uses the same names only to recognise where the focus is, so there the
// order does not count.
const char* const kFocusChain[] = {"serverLocationComb",
                                   "DomainCombox",
                                   "NameCombox",
                                   "passwordEdit",
                                   "RememberPassW_CheckBox",
                                   "loginButton",
                                   "select_dir_pushButton",
                                   "tabWidget",
                                   "tableWidget",
                                   "view_tableWidget",
                                   "picturepushButton",
                                   "urlpushButton",
                                   "othersetpushButton",
                                   "signoutButton",
                                   "ornith_lineEdit_2",
                                   "selectdirpushButton_2",
                                   "openvpn_lineEdit_2",
                                   "select_vpn_pushButton_2",
                                   "listpushButton",
                                   "china_radioButton",
                                   "english_radioButton",
                                   "confirmpushButton",
                                   "cancelpushButton",
                                   "connect_listWidget",
                                   "connect_pushButton",
                                   "disconnect_pushButton",
                                   "openvpn_lineEdit",
                                   "select_vpn_pushButton",
                                   "vnc_lineEdit",
                                   "select_vnc_pushButton",
                                   "ornith_lineEdit",
                                   "selectdirpushButton",
                                   "set_pushButton",
                                   "refresh_pushButton",
                                   "vnc_pushButton"};

// The pictures the window loads at start-up, each written as a square of its own colour so that a
// test can tell which file a button shows.
struct Picture {
    // The name inside Parameter/, extension included; writePictures() picks the image format by
    // that extension.
    const char* file;
    // Has to differ from the colours of the other rows, or a button with the wrong file would
    // pass.
    QColor color;
};
// colorOf() looks the expected colours up here, so a test that expects a file on a button needs
// that file in this table. The colours are opaque, which lets iconColor() compare them without
// regard to alpha.
const Picture kPictures[] = {
    {"image.ico", QColor(10, 20, 30)},
    {"picture.png", QColor(200, 0, 0)},
    {"list.png", QColor(0, 200, 0)},
    {"signout.png", QColor(0, 0, 200)},
    {"refresh.png", QColor(200, 200, 0)},
    {"connect.png", QColor(0, 200, 200)},
    {"unconnect.png", QColor(200, 0, 200)},
    {"file.png", QColor(100, 50, 0)},
    {"vnc.png", QColor(0, 100, 50)},
    {"password_show.png", QColor(250, 120, 10)},
    {"password_hide.png", QColor(10, 120, 250)},
};

// The tests that need pictures call this before startUp(), since that is the step that puts them
// on the buttons. A test that leaves it out gets the case without pictures, as in
// missingPicturesAreSilent().
void writePictures() {
    // The folder is made relative to the current directory. mkpath() also succeeds when the folder
    // exists already.
    QVERIFY(QDir().mkpath(QStringLiteral("Parameter")));
    for (const Picture& picture : kPictures) {
        // A square of one flat colour keeps that colour when the icon is scaled, so reading it
        // back at 16 x 16 from a 32 x 32 file gives the same value.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(picture.color);
        const QString file = QString::fromLatin1(picture.file);
        // The format is named outright: "image.ico" is written as ICO and "list.png" as PNG. Both
        // keep the colour exactly, which a lossy format would not.
        QVERIFY(image.save(layout::parameterPicture(file),
                           file.endsWith(QStringLiteral(".ico")) ? "ICO" : "PNG"));
    }
}

// The colour in the middle of an icon; invalid when the icon has no picture.
QColor iconColor(const QIcon& icon) {
    // The invalid colour equals none of the colours in kPictures, so a button without a picture
    // fails the comparison.
    if (icon.isNull())
        return QColor();
    // The icon may return a pixmap of another size than the one asked for, so the middle is taken
    // from the image's own size; for 16 x 16 it is the pixel (8, 8). An icon whose file could not
    // be read can be non-null and still give an empty pixmap, hence the second check.
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Pass only names from kPictures. Another name gives the invalid colour, which is also what
// iconColor() returns for an icon without a picture, so the two would compare as equal.
QColor colorOf(const char* file) {
    for (const Picture& picture : kPictures)
        if (qstrcmp(picture.file, file) == 0)
            return picture.color;
    return QColor();
}

// The action of the password field that is not Qt's own clear button.
QList<QAction*> passwordActions(QLineEdit* edit) {
    // The clear button is an action of the line edit as well, known by the object name Qt gives
    // it. What is left after filtering is what the application added, in the order it was added.
    QList<QAction*> result;
    for (QAction* action : edit->actions())
        if (action->objectName() != QLatin1String("_q_qlineeditclearaction"))
            result.append(action);
    return result;
}

// Qt's own clear button of a line edit.
QToolButton* clearButton(QLineEdit* edit) {
    // A line edit shows each of its actions through a tool button whose default action is that
    // action. The result is null while the clear button is not enabled.
    for (QToolButton* button : edit->findChildren<QToolButton*>())
        if (button->defaultAction() != nullptr &&
            button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            return button;
    return nullptr;
}

// Returns an empty string both when the log file does not exist and when it has no content, so
// readLog().isEmpty() means that nothing was logged either way.
QString readLog() {
    QFile file(QStringLiteral("PLR.log"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

// Of the named widgets, the one that is `widget` or an ancestor of it.
QString namedAncestor(QWidget* widget, const QStringList& names) {
    // The search goes from the inside out and the nearest name wins. This matters because the
    // login form lies inside "tabWidget", itself a listed name: focus in the password field must
    // give "passwordEdit". Focus on the unlisted tab bar does end at "tabWidget". Without a focus
    // widget the result is empty.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return w->objectName();
    return QString();
}

} // namespace

// The private slots are the tests; Qt Test runs init() and cleanup() around each of them, and
// around each row of those that have a _data function. The tests share no window: each builds its
// own, so they can run alone or in any order. A bare LayoutWindow shows the widgets as the layout
// built them, and startUp() adds the decoration, so whether a test calls it decides which of the
// two states it checks.
class TestLayout : public QObject {
    Q_OBJECT

private:
    // Owned for the length of one run. The log and the pictures are reached by relative paths, and
    // a new root for each run keeps one test's files from being seen by the next.
    std::unique_ptr<TempInstallRoot> m_root;

private slots:
    void init() {
        // Made before the test body, so that it is there before a window is built. When the check
        // below fails, Qt Test skips the test body.
        m_root = std::make_unique<TempInstallRoot>();
        QVERIFY(m_root->isValid());
    }

    // Runs after a failed test too. The windows are local variables of the test functions, so they
    // are destroyed before the root is.
    void cleanup() { m_root.reset(); }

    // The columns have to be filled in the order they are declared. The object name needs no
    // column, as the row's tag carries it.
    void widgetTree_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        for (const WidgetRow& row : kWidgets)
            QTest::newRow(row.name) << QString::fromLatin1(row.className) << QString::fromLatin1(row.parent)
                                    << row.geometry;
    }

    void widgetTree() {
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        // The tag is the object name to search for, so renaming a row of kWidgets changes what is
        // tested and not just the label in the report.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        LayoutWindow w;

        // The search covers the whole window at any depth, so a count of one proves both that the
        // widget exists and that its name is unique.
        const QList<QWidget*> found = w.window.findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        QWidget* widget = found.first();
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        // Ties the name to the member: a member that points to a different widget than its name
        // says fails here. A name absent from members() gives null and fails as well.
        QCOMPARE(members(w.ui).value(name), static_cast<QObject*>(widget));
        if (parent == QLatin1String("tabWidget")) {
            // Pages live in the tab widget's stack, at their index.
            QCOMPARE(w.ui.tabs->widget(name == QLatin1String("tab") ? 0 : 1), widget);
        } else {
            QVERIFY(widget->parentWidget() != nullptr);
            QCOMPARE(widget->parentWidget()->objectName(), parent);
        }
        // The window has not been shown or started up, so this is the geometry the layout code
        // set.
        if (!geometry.isNull())
            QCOMPARE(widget->geometry(), geometry);
    }

    // The counterpart of widgetTree(): that one goes from the expected table to the window, this
    // one from the members to their names.
    void everyMemberIsInTheTree() {
        LayoutWindow w;
        const QHash<QString, QObject*> all = members(w.ui);
        // With equal sizes, and with widgetTree() finding each row in members(), neither table can
        // hold a widget the other lacks.
        QCOMPARE(all.size(), static_cast<int>(sizeof(kWidgets) / sizeof(kWidgets[0])));
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            // Has to come before the next check, which dereferences the pointer; the key in the
            // message tells which member is null.
            QVERIFY2(it.value() != nullptr, qPrintable(it.key()));
            QCOMPARE(it.value()->objectName(), it.key());
        }
        QCOMPARE(w.window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(w.window.centralWidget(), w.ui.centralWidget);
        QCOMPARE(w.ui.tabs->count(), 2);
        QCOMPARE(w.ui.tabs->currentIndex(), 0);
        // The eye's action is not part of the built layout; it is there only after startUp(), as
        // passwordToggle() checks. The cast gives both sides the same type, which QCOMPARE
        // requires.
        QCOMPARE(w.ui.passwordVisibilityAction, static_cast<QAction*>(nullptr));
    }

    // Splitters and grids hold their widgets in the places that give the form its shape.
    void arrangements() {
        LayoutWindow w;
        // Joins the names in index order into one string, so a failure prints the whole order at
        // once. A widget too many or too few changes the string as well.
        const auto splitterOrder = [](QSplitter* s) {
            QStringList names;
            for (int i = 0; i < s->count(); ++i)
                names << s->widget(i)->objectName();
            return names.join(QLatin1Char(' '));
        };
        QCOMPARE(splitterOrder(w.ui.toolbar),
                 QStringLiteral("set_pushButton refresh_pushButton picturepushButton "
                                "listpushButton vnc_pushButton signoutButton"));
        QCOMPARE(splitterOrder(w.ui.loginButtonRow), QStringLiteral("othersetpushButton urlpushButton"));
        QCOMPARE(splitterOrder(w.ui.signOutButtonRow), QStringLiteral("confirmpushButton cancelpushButton"));
        QCOMPARE(splitterOrder(w.ui.connectButtonRow),
                 QStringLiteral("connect_pushButton disconnect_pushButton"));
        QCOMPARE(splitterOrder(w.ui.openVpnFolderRow),
                 QStringLiteral("openvpn_lineEdit select_vpn_pushButton"));
        QCOMPARE(splitterOrder(w.ui.vncFolderRow), QStringLiteral("vnc_lineEdit select_vnc_pushButton"));
        QCOMPARE(splitterOrder(w.ui.managerToolFolderRow),
                 QStringLiteral("ornith_lineEdit selectdirpushButton"));
        // Only with this orientation does the index order checked above mean side by side; in a
        // vertical splitter the same order would run from top to bottom.
        for (QSplitter* s : {w.ui.toolbar, w.ui.loginButtonRow, w.ui.signOutButtonRow, w.ui.connectButtonRow,
                             w.ui.managerToolFolderRow, w.ui.openVpnFolderRow, w.ui.vncFolderRow})
            QCOMPARE(s->orientation(), Qt::Horizontal);

        // Gives the cell as (column, row), x first, although getItemPosition() reports the row
        // first: QPoint(0, 4) is column 0, row 4. A widget that is not in the grid gives (-1, -1)
        // and matches no expected cell.
        const auto cell = [](QGridLayout* grid, QWidget* widget) {
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            const int index = grid->indexOf(widget);
            if (index >= 0)
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return QPoint(column, row);
        };
        QCOMPARE(cell(w.ui.loginFieldsGrid, w.ui.regionCombo), QPoint(0, 0));
        QCOMPARE(cell(w.ui.loginFieldsGrid, w.ui.groupCombo), QPoint(0, 1));
        QCOMPARE(cell(w.ui.loginFieldsGrid, w.ui.userCombo), QPoint(0, 2));
        // The password is in row 4 and the user in row 2, so the two are not in neighbouring rows
        // like the combos above them.
        QCOMPARE(cell(w.ui.loginFieldsGrid, w.ui.passwordEdit), QPoint(0, 4));
        QCOMPARE(cell(w.ui.folderPanelGrid, w.ui.folderPanelManagerToolEdit), QPoint(0, 0));
        QCOMPARE(cell(w.ui.folderPanelGrid, w.ui.folderPanelManagerToolButton), QPoint(1, 0));
        QCOMPARE(cell(w.ui.folderPanelGrid, w.ui.folderPanelOpenVpnEdit), QPoint(0, 1));
        QCOMPARE(cell(w.ui.folderPanelGrid, w.ui.folderPanelOpenVpnButton), QPoint(1, 1));
        // Two rows share the first line, OpenVPN on the left and VNC on the right, and the manager
        // tool's row starts the second line.
        QCOMPARE(cell(w.ui.folderRowsGrid, w.ui.openVpnFolderRow), QPoint(0, 0));
        QCOMPARE(cell(w.ui.folderRowsGrid, w.ui.vncFolderRow), QPoint(1, 0));
        QCOMPARE(cell(w.ui.folderRowsGrid, w.ui.managerToolFolderRow), QPoint(0, 1));
        // The title above the grid, the remember box below it.
        QCOMPARE(w.ui.loginFormLayout->indexOf(w.ui.rememberPasswordCheck), 2);
        QCOMPARE(w.ui.titleLayout->indexOf(w.ui.titleLabel), 0);
        QCOMPARE(w.ui.titleLayout->spacing(), 18);
        QCOMPARE(w.ui.languageLayout->indexOf(w.ui.chineseRadio), 0);
        QCOMPARE(w.ui.languageLayout->indexOf(w.ui.englishRadio), 1);
    }

    // Each row names a container and its children from the lowest to the topmost. The order of the
    // names is the expectation, so a new panel has to be put in at its height in the stack.
    void stackingOrder_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("bottomToTop");
        QTest::newRow("groupBox") << QStringLiteral("groupBox")
                                  << QStringList{
                                         QStringLiteral("layoutWidget1"),    QStringLiteral("errorlabel"),
                                         QStringLiteral("loginprogressBar"), QStringLiteral("splitter_2"),
                                         QStringLiteral("loginButton"),      QStringLiteral("layoutWidget"),
                                         QStringLiteral("select_dir_frame")};
        QTest::newRow("tab_2") << QStringLiteral("tab_2")
                               << QStringList{
                                      QStringLiteral("splitter_7"),    QStringLiteral("groupBox_2"),
                                      QStringLiteral("tableWidget"),   QStringLiteral("view_tableWidget"),
                                      QStringLiteral("userinfolabel"), QStringLiteral("confirmframe"),
                                      QStringLiteral("connect_frame")};
    }

    void stackingOrder() {
        QFETCH(QString, parent);
        QFETCH(QStringList, bottomToTop);
        LayoutWindow w;
        auto* container = w.window.findChild<QWidget*>(parent);
        QVERIFY(container != nullptr);
        QStringList actual;
        // children() keeps siblings in stacking order, with the later ones drawn on top. Children
        // that are not listed, such as layouts, are skipped, while a listed one that is absent
        // makes the result shorter and fails the comparison.
        for (QObject* child : container->children())
            if (bottomToTop.contains(child->objectName()))
                actual << child->objectName();
        QCOMPARE(actual, bottomToTop);
    }

    // What the stacking means for the mouse: the path panel covers the form but not the language
    // buttons; the connection panel covers the confirmation panel, which covers the device views.
    void panelsCoverWhatTheyShould() {
        LayoutWindow w;
        w.startUp();
        // The panel has to be shown explicitly, because start-up leaves it hidden and childAt()
        // passes over hidden widgets.
        w.ui.folderPanel->show();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        // Takes the centre of `target` in the coordinates of `container` and returns the topmost
        // visible child there, which can be a widget deep inside a panel. That is the one a mouse
        // click at this point would reach.
        const auto hit = [](QWidget* container, QWidget* target) {
            QWidget* at = container->childAt(target->mapTo(container, target->rect().center()));
            return at;
        };
        // The hit may be the panel itself or something on it; both count as covered by the panel.
        // A point without a child gives null and counts as not inside.
        const auto isInside = [](QWidget* widget, QWidget* ancestor) {
            return widget != nullptr && (widget == ancestor || ancestor->isAncestorOf(widget));
        };
        for (QWidget* covered :
             {static_cast<QWidget*>(w.ui.loginButton), static_cast<QWidget*>(w.ui.loginMessageLabel),
              static_cast<QWidget*>(w.ui.passwordEdit)})
            QVERIFY2(isInside(hit(w.ui.loginGroup, covered), w.ui.folderPanel),
                     qPrintable(covered->objectName()));
        // The panel ends at y = 410 (top 10, height 401) and the language row starts at y = 450,
        // so the buttons stay reachable while the panel is open.
        QVERIFY(isInside(hit(w.ui.loginGroup, w.ui.chineseRadio), w.ui.chineseRadio));
        QVERIFY(isInside(hit(w.ui.loginGroup, w.ui.englishRadio), w.ui.englishRadio));

        // Widgets on a page that is not current are not visible, so the page has to be switched
        // before childAt() can find its panels.
        w.ui.tabs->setCurrentIndex(1);
        w.ui.signOutPanel->show();
        w.ui.connectionPanel->show();
        // The centre is (1000, 130) in the page. The connection panel, the cards and the list all
        // contain this point too, so the same point can serve for each check below.
        const QPoint inBoth = w.ui.signOutPanel->geometry().center();
        QVERIFY(isInside(w.ui.userTab->childAt(inBoth), w.ui.connectionPanel));
        // The layers are taken away from the top down: with each one hidden, the next in the stack
        // has to come up at the same point. Hiding them in another order would leave the hit
        // unchanged and test nothing.
        w.ui.connectionPanel->hide();
        QVERIFY(isInside(w.ui.userTab->childAt(inBoth), w.ui.signOutPanel));
        w.ui.signOutPanel->hide();
        QVERIFY(isInside(w.ui.userTab->childAt(inBoth), w.ui.deviceCards));
        w.ui.deviceCards->hide();
        QVERIFY(isInside(w.ui.userTab->childAt(inBoth), w.ui.deviceList));
    }

    // Following the focus chain from each widget reaches the next one of the chain before any
    // other widget of it. A widget with a focus proxy (the tab widget's bar) takes the focus there.
    void focusChain() {
        LayoutWindow w;
        QList<QWidget*> chain;
        for (const char* name : kFocusChain) {
            QWidget* widget = w.window.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget != nullptr, name);
            // The tab widget hands its focus to its tab bar, so the bar is the widget to look for
            // when the chain is followed. Both the start of a step and its target use this
            // replacement.
            chain << (widget->focusProxy() != nullptr ? widget->focusProxy() : widget);
        }
        // No walk can need more steps than there are widgets, so this number bounds the loop
        // below.
        const int all = w.window.findChildren<QWidget*>().size();
        // The last widget is only a target: the way from it back to the first is not checked here.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            // Widgets that are not in the list, such as the inner parts of the views, may lie in
            // between and are passed over. The walk ends at the first listed widget, or back at
            // its start, since the focus chain is a ring; the check then fails unless that is the
            // expected neighbour.
            QWidget* next = chain[i]->nextInFocusChain();
            for (int guard = 0; next != chain[i] && !chain.contains(next) && guard < all; ++guard)
                next = next->nextInFocusChain();
            QVERIFY2(next == chain[i + 1], kFocusChain[i]);
        }
    }

    // On the login tab after start-up, Tab walks the visible, enabled part of the chain.
    void tabKeyWalksTheLoginForm() {
        LayoutWindow w;
        w.startUp();
        w.window.show();
        // Keyboard focus exists only in the active window, so the test has to wait for activation;
        // being exposed would not be enough.
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Gives the walk a fixed start, whichever widget got the focus when the window opened.
        w.ui.regionCombo->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (const char* name : kFocusChain)
            names << QString::fromLatin1(name);
        QStringList visited{namedAncestor(QApplication::focusWidget(), names)};
        // Eleven presses after the first entry give twelve names. The form has ten stops, so the
        // last two entries are the first two again, which proves that the walk closes.
        for (int i = 0; i < 11; ++i) {
            // The key goes to whatever has the focus at that moment, so the focus widget is asked
            // for again on each press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << namedAncestor(QApplication::focusWidget(), names);
        }
        // The path panel is hidden and the user tab is not shown; of the two exclusive language
        // buttons Tab stops at the checked one (arrow keys move between them). Then round again.
        QCOMPARE(visited,
                 (QStringList{QStringLiteral("serverLocationComb"), QStringLiteral("DomainCombox"),
                              QStringLiteral("NameCombox"), QStringLiteral("passwordEdit"),
                              QStringLiteral("RememberPassW_CheckBox"), QStringLiteral("loginButton"),
                              QStringLiteral("tabWidget"), QStringLiteral("urlpushButton"),
                              QStringLiteral("othersetpushButton"), QStringLiteral("china_radioButton"),
                              QStringLiteral("serverLocationComb"), QStringLiteral("DomainCombox")}));
    }

    // One size below both limits, one between them and one above both. The first and the last are
    // brought to the limits: 600 x 400 becomes 1000 x 620, and 1600 x 1000 becomes 1200 x 810.
    void windowSizes_data() {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("too small") << QSize(600, 400) << QSize(1000, 620);
        QTest::newRow("within") << QSize(1100, 700) << QSize(1100, 700);
        QTest::newRow("too large") << QSize(1600, 1000) << QSize(1200, 810);
    }

    void windowSizes() {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        LayoutWindow w;
        // The size as built lies within the limits checked next, so the window opens with it
        // unchanged.
        QCOMPARE(w.window.size(), QSize(1178, 800));
        QCOMPARE(w.window.minimumSize(), QSize(1000, 620));
        QCOMPARE(w.window.maximumSize(), QSize(1200, 810));
        QCOMPARE(w.window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(w.window.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        w.startUp();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.window.resize(requested);
        // Lets pending resize events be handled before the size and the inner geometry are read.
        QCoreApplication::processEvents();
        QCOMPARE(w.window.size(), expected);
        // Nothing is laid out by the window size: the tab widget and its contents keep their places.
        QCOMPARE(w.ui.tabs->geometry(), QRect(0, 0, 1180, 800));
        QCOMPARE(w.ui.loginGroup->geometry(), QRect(390, 120, 401, 491));
    }

    // The widths checked here are those set by start-up; as built, the default section size is
    // 155, see behaviourProperties().
    void columnWidthsAfterStartUp() {
        LayoutWindow w;
        w.startUp();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The list is laid out at its real size once its page is shown, and the last column takes
        // its width from that.
        w.ui.tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QTableView* table = w.ui.deviceList;
        // The header takes its space from the columns, so the widths below hold only with it
        // shown.
        QVERIFY(table->verticalHeader()->isVisible());
        QCOMPARE(table->model()->columnCount(), 8);
        for (int column = 0; column < 7; ++column)
            QCOMPARE(table->columnWidth(column), 115);
        // Seven columns of 115 take 805 of the table's 1156 pixels and leave 351. The limit of 306
        // allows up to 45 of them for the vertical header and the frame.
        QVERIFY(table->columnWidth(7) >= 306);
        QHeaderView* header = table->horizontalHeader();
        // The right edge of the last column meets the edge of the viewport exactly: there is
        // neither an empty strip beside it nor anything to scroll sideways.
        QCOMPARE(header->sectionViewportPosition(7) + header->sectionSize(7), table->viewport()->width());
    }

    // Properties whose loss would change behaviour without anything looking broken at first.
    void behaviourProperties() {
        // startUp() is left out on purpose here: these are the values of the built layout, and
        // some of them, such as the hidden vertical header, are changed by it.
        LayoutWindow w;
        layout::MainWindowUi& ui = w.ui;
        QCOMPARE(ui.tabs->tabPosition(), QTabWidget::South);
        // A range of 0..0 is what makes the login bar a busy animation.
        QCOMPARE(ui.loginProgressBar->minimum(), 0);
        QCOMPARE(ui.loginProgressBar->maximum(), 0);
        QVERIFY(!ui.loginProgressBar->isTextVisible());
        QCOMPARE(ui.connectProgressBar->maximum(), 100);
        QCOMPARE(ui.connectProgressBar->value(), 0);
        // The casts give the list one element type, as the views share only this base class.
        for (QAbstractItemView* view :
             {static_cast<QAbstractItemView*>(ui.deviceList), static_cast<QAbstractItemView*>(ui.deviceCards),
              static_cast<QAbstractItemView*>(ui.openVpnLogView)})
            QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(ui.deviceList->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(ui.deviceList->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(ui.openVpnLogView->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(ui.openVpnLogView->dragDropMode(), QAbstractItemView::NoDragDrop);
        QCOMPARE(ui.deviceList->model()->columnCount(), 8);
        QCOMPARE(ui.deviceList->model()->rowCount(), 0);
        QVERIFY(!ui.deviceList->isSortingEnabled());
        QVERIFY(ui.deviceList->horizontalHeader()->stretchLastSection());
        // The width before start-up, which sets the first seven columns to 115.
        QCOMPARE(ui.deviceList->horizontalHeader()->defaultSectionSize(), 155);
        for (int column = 0; column < 8; ++column) {
            const QVariant font = ui.deviceList->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
            QVERIFY(font.value<QFont>().bold());
            const QVariant background =
                ui.deviceList->model()->headerData(column, Qt::Horizontal, Qt::BackgroundRole);
            // Only the first column has a background of its own; for the other seven the model has
            // to return an invalid value, not a default brush.
            QCOMPARE(background.isValid(), column == 0);
        }
        QCOMPARE(ui.deviceList->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>(),
                 QBrush(QColor(0, 0, 0)));
        // isHidden() is asked throughout this test, as the window is never shown: isVisible()
        // would be false for each widget and prove nothing.
        QVERIFY(ui.deviceList->verticalHeader()->isHidden()); // start-up shows it
        QCOMPARE(ui.deviceCards->model()->columnCount(), 3);
        QCOMPARE(ui.deviceCards->model()->rowCount(), 0);
        QVERIFY(ui.deviceCards->horizontalHeader()->isHidden());
        QVERIFY(ui.deviceCards->verticalHeader()->isHidden());
        // A disabled field takes no typing and is passed over by Tab, so the text in it can change
        // only through the program.
        for (QLineEdit* path : {ui.folderPanelManagerToolEdit, ui.folderPanelOpenVpnEdit,
                                ui.openVpnFolderEdit, ui.vncFolderEdit, ui.managerToolFolderEdit})
            QVERIFY2(!path->isEnabled(), qPrintable(path->objectName()));
        for (QPushButton* button : {ui.othersButton, ui.portalLinkButton, ui.folderPanelManagerToolButton,
                                    ui.folderPanelOpenVpnButton, ui.openVpnFolderButton, ui.vncFolderButton,
                                    ui.managerToolFolderButton, ui.tunnelButton, ui.refreshButton,
                                    ui.cardsViewButton, ui.listViewButton, ui.vncButton, ui.signOutButton})
            QVERIFY2(button->isFlat(), qPrintable(button->objectName()));
        QVERIFY(!ui.othersButton->isDefault());
        QCOMPARE(ui.passwordEdit->echoMode(), QLineEdit::Password);
        QVERIFY(ui.searchEdit->isClearButtonEnabled());
        // Neither language is chosen by the layout. After start-up one is checked, which
        // tabKeyWalksTheLoginForm() depends on when it stops at the Chinese button.
        QVERIFY(!ui.chineseRadio->isChecked());
        QVERIFY(!ui.englishRadio->isChecked());
        // Both buttons have the same parent, so this property is what makes checking one uncheck
        // the other without a button group.
        QVERIFY(ui.chineseRadio->autoExclusive());
        // Every widget is visible as built; start-up decides what to hide.
        for (QWidget* panel :
             {static_cast<QWidget*>(ui.folderPanel), static_cast<QWidget*>(ui.connectionPanel),
              static_cast<QWidget*>(ui.signOutPanel), static_cast<QWidget*>(ui.loginProgressBar)})
            QVERIFY2(!panel->isHidden(), qPrintable(panel->objectName()));
    }

    // The parts that item views build before their own sheet arrives, and the folder buttons made
    // inside their splitters, keep the look of their own panel, not the tab widget's blue gradient.
    void viewPartsAndFolderButtonsKeepTheirPanelsLook() {
        LayoutWindow w;
        w.startUp();
        QTableView* table = w.ui.deviceList;
        showDevices(table, 200); // enough rows for a vertical scroll bar
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.ui.tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();

        // The corner button between the two headers is a private class of Qt and can be found only
        // through its base class. It shows only with both headers visible, so this also relies on
        // start-up showing the vertical one.
        QWidget* corner = table->findChild<QAbstractButton*>();
        QVERIFY(corner != nullptr && corner->isVisible());
        // The bar appears only when the rows do not fit, and 200 of them are far more than the
        // table's 671 pixels of height can hold.
        QScrollBar* bar = table->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // The list's own sheet paints them in greys (the bar's groove rgb(221, 221, 221)); the
        // gradient would make them blue.
        for (QWidget* part : {static_cast<QWidget*>(bar), corner}) {
            // grab() renders the widget with the style sheet in force, so the pixels are what a
            // user would see.
            const QImage shot = part->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    // A pixel is grey when its three parts are equal. Testing this on each pixel
                    // finds a trace of the blue anywhere, even in a border, without fixing the
                    // shades of grey.
                    const QColor pixel = shot.pixelColor(x, y);
                    QVERIFY2(pixel.red() == pixel.green() && pixel.green() == pixel.blue(),
                             qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                            .arg(QLatin1String(part->metaObject()->className()))
                                            .arg(x)
                                            .arg(y)
                                            .arg(pixel.name())));
                }
        }
        // The list is still scrolled to the top and its handle is short with this many rows, so
        // the middle of the bar shows the groove and not the handle.
        const QImage barShot = bar->grab().toImage();
        QCOMPARE(barShot.pixelColor(barShot.width() / 2, barShot.height() / 2), QColor(221, 221, 221));

        // The folder buttons take the Times face of their splitter, not the application's face.
        for (QPushButton* button :
             {w.ui.managerToolFolderButton, w.ui.openVpnFolderButton, w.ui.vncFolderButton})
            QCOMPARE(button->font().family(), QStringLiteral("Times New Roman"));
    }

    void regionComboIsAPickList() {
        LayoutWindow w;
        w.startUp();
        // Here a region can only be chosen from the three entries, while the group and the user
        // may also be typed.
        QVERIFY(!w.ui.regionCombo->isEditable());
        QCOMPARE(w.ui.regionCombo->count(), 3);
        QCOMPARE(w.ui.regionCombo->currentIndex(), 0);
        QVERIFY(w.ui.groupCombo->isEditable());
        QVERIFY(w.ui.userCombo->isEditable());
        // Without a completer, text typed into the group field is left as typed and not completed
        // from the entries.
        QCOMPARE(w.ui.groupCombo->completer(), static_cast<QCompleter*>(nullptr));
    }

    // The eye takes no focus: Alt+F8 in the field toggles it. Assistive technology reads it, and
    // the clear button, by names that say what a press does next, in the current language.
    void passwordToggleByKeyboardAndItsNames() {
        writePictures();
        LayoutWindow w;
        w.startUp();
        w.window.show();
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QLineEdit* edit = w.ui.passwordEdit;
        // The eye is found by its action, since the clear button is a tool button of the same
        // field. This works only after startUp(), which creates the action.
        QToolButton* eye = nullptr;
        for (QToolButton* button : edit->findChildren<QToolButton*>())
            if (button->defaultAction() == w.ui.passwordVisibilityAction)
                eye = button;
        QVERIFY(eye != nullptr);
        // The password is masked at this point, so the name says "show password" in Chinese; the
        // clear button's name says "clear password".
        QCOMPARE(eye->accessibleName(), QString::fromUtf8("显示密码"));
        QCOMPARE(clearButton(edit)->accessibleName(), QString::fromUtf8("清除密码"));

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F8, Qt::AltModifier);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        // Now that the text is readable, the next press hides it, and the name has changed to
        // "hide password".
        QCOMPARE(eye->accessibleName(), QString::fromUtf8("隐藏密码"));
        // Changing the language has to rename the eye at once and for its present state: the
        // password is shown, so the name is "Hide password" and not "Show password".
        w.ui.applyEnglishTexts(&w.window);
        QCOMPARE(eye->accessibleName(), QStringLiteral("Hide password"));
        // The toggle is handed the paths of the context and takes the language from there, so the
        // flag has to follow the texts; otherwise the next press would bring back a Chinese name.
        w.ctx.paths.chinese = false;
        QTest::keyClick(edit, Qt::Key_F8, Qt::AltModifier);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->accessibleName(), QStringLiteral("Show password"));
        // Only in the password field.
        w.ui.groupCombo->setFocus();
        // The field is masked from the press before, so a shortcut that also worked in the group
        // field would show up as Normal.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::AltModifier);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }

    void passwordToggle() {
        writePictures();
        LayoutWindow w;
        w.startUp();
        QLineEdit* edit = w.ui.passwordEdit;
        QCOMPARE(edit->maxLength(), 36);
        QVERIFY(edit->isClearButtonEnabled());

        // Start-up leaves the password masked with the "hidden" picture.
        QVERIFY(w.ui.passwordVisibilityAction != nullptr);
        // Exactly one action besides Qt's own. The size is checked again after two clicks, because
        // a toggle has to change this action and not add another.
        QCOMPARE(passwordActions(edit), QList<QAction*>{w.ui.passwordVisibilityAction});
        // The flag, the echo mode and the picture describe one state and have to change together,
        // so all three are checked after each click.
        QVERIFY(!w.ctx.window.passwordShown);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(iconColor(w.ui.passwordVisibilityAction->icon()), colorOf("password_hide.png"));

        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The click goes to the real button in the field, which tests the connection from button
        // to action to toggle and not just the toggle function.
        QToolButton* picture = nullptr;
        for (QToolButton* button : edit->findChildren<QToolButton*>())
            if (button->defaultAction() == w.ui.passwordVisibilityAction)
                picture = button;
        QVERIFY(picture != nullptr);
        QVERIFY(picture->isVisible());

        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(w.ctx.window.passwordShown);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(iconColor(w.ui.passwordVisibilityAction->icon()), colorOf("password_show.png"));

        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(!w.ctx.window.passwordShown);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(iconColor(w.ui.passwordVisibilityAction->icon()), colorOf("password_hide.png"));
        QCOMPARE(passwordActions(edit).size(), 1);

        // At most 36 characters, and the clear button clears in either state.
        edit->setFocus();
        // Of the 40 characters typed, the field keeps the first 36 and ignores the last four.
        QTest::keyClicks(edit, QString(40, QLatin1Char('x')));
        QCOMPARE(edit->text().size(), 36);
        // The first round runs masked and the second readable, because the trigger at the end of
        // each round flips the state. The second trigger leaves the field masked again.
        for (int state = 0; state < 2; ++state) {
            edit->setText(QStringLiteral("secret"));
            QToolButton* clear = clearButton(edit);
            QVERIFY(clear != nullptr);
            QTest::mouseClick(clear, Qt::LeftButton);
            QCOMPARE(edit->text(), QString());
            w.ui.passwordVisibilityAction->trigger();
        }
        // A failed toggle writes an error to the log, so an empty log shows that each one above
        // went through.
        QVERIFY(readLog().isEmpty());
    }

    void startUpPictures() {
        writePictures();
        LayoutWindow w;
        w.startUp();
        QCOMPARE(iconColor(w.window.windowIcon()), colorOf("image.ico"));
        // Five of the buttons choose a folder and share one picture. The tunnel button starts with
        // "connect.png"; "unconnect.png" is written as well, so a mix-up of the two would be seen
        // by its colour.
        const struct {
            QPushButton* button;
            const char* file;
        } expected[] = {
            {w.ui.cardsViewButton, "picture.png"},
            {w.ui.listViewButton, "list.png"},
            {w.ui.signOutButton, "signout.png"},
            {w.ui.refreshButton, "refresh.png"},
            {w.ui.tunnelButton, "connect.png"},
            {w.ui.managerToolFolderButton, "file.png"},
            {w.ui.openVpnFolderButton, "file.png"},
            {w.ui.folderPanelManagerToolButton, "file.png"},
            {w.ui.folderPanelOpenVpnButton, "file.png"},
            {w.ui.vncFolderButton, "file.png"},
            {w.ui.vncButton, "vnc.png"},
        };
        for (const auto& e : expected) {
            QCOMPARE(iconColor(e.button->icon()), colorOf(e.file));
            // The size is checked apart from the colour, because iconColor() asks for its own size
            // and would not notice a change.
            QCOMPARE(e.button->iconSize(), QSize(30, 30));
            // The buttons show a picture alone, so no text may be left beside it.
            QVERIFY(e.button->text().isEmpty());
        }
        QVERIFY(readLog().isEmpty());
    }

    // Without pictures the buttons stay empty, nothing is logged, and the rest of the decoration
    // still happens.
    void missingPicturesAreSilent() {
        LayoutWindow w;
        w.startUp();
        // An icon made from a path without a file need not be null; it can also be an icon that
        // offers no sizes. Either counts as having no picture.
        QVERIFY(w.window.windowIcon().isNull() || w.window.windowIcon().availableSizes().isEmpty());
        QVERIFY(w.ui.cardsViewButton->icon().isNull() ||
                w.ui.cardsViewButton->icon().availableSizes().isEmpty());
        // The width is 155 as built, so 115 proves that the decoration went on although no picture
        // was found.
        QCOMPARE(w.ui.deviceList->columnWidth(0), 115);
        QVERIFY(w.ui.passwordVisibilityAction != nullptr);
        QCOMPARE(w.ui.passwordEdit->echoMode(), QLineEdit::Password);
        QVERIFY(readLog().isEmpty());
    }

    // Works on a context that no layout was built for, so both calls have to report their error
    // and return instead of crashing.
    void failuresAreLogged() {
        FakePlatform platform;
        // The same file that readLog() opens by its relative name.
        AppLog log(QDir::current().filePath(QStringLiteral("PLR.log")));
        AppContext ctx(platform, log);
        layout::decorateWindow(ctx.window, ctx.paths, ctx.log);
        layout::togglePasswordVisibility(ctx.window, ctx.paths, ctx.log);
        // The log ends its lines with CR LF; skipping empty parts drops the empty piece behind the
        // last line end, so the count is the number of entries.
        const QStringList lines = readLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Only the level and the start of the message are compared, as the text before them
        // belongs to the log. The order of the two calls above decides which line is which.
        QVERIFY2(lines[0].contains(QStringLiteral(" - ERROR - InitUI ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral(" - ERROR - ShowHidePW:")), qPrintable(lines[1]));
        // A new context starts with this flag true, and a toggle that went through would have set
        // it to false.
        QVERIFY(ctx.window.passwordShown); // nothing was flipped
    }

    void closeRunsTheHandlerAndAccepts() {
        LayoutWindow w;
        // Counted instead of set to true, so that a handler run twice for one close is noticed.
        int calls = 0;
        w.window.setCloseHandler([&calls] { ++calls; });
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // close() returns true only when the window accepted the close event, so a handler run
        // that also refused the close would fail here.
        QVERIFY(w.window.close());
        QCOMPARE(calls, 1);
        QVERIFY(!w.window.isVisible());

        // Without a handler the window still closes.
        layout::MainWindow bare;
        bare.show();
        QVERIFY(bare.close());
    }

    // The pictures that ship in Parameter/ are all there and readable.
    void shippedPictures_data() {
        // The list is longer than kPictures: it also holds files that startUpPictures() does not
        // look at, among them those in a subfolder. The path within Parameter/ is both the tag and
        // the value.
        QTest::addColumn<QString>("file");
        for (const char* file :
             {"image.ico",         "picture.png",    "list.png",       "signout.png",   "refresh.png",
              "connect.png",       "unconnect.png",  "file.png",       "vnc.png",       "password_show.png",
              "password_hide.png", "up.png",         "down.png",       "through.png",   "HMI pic/XA.png",
              "HMI pic/XB.png",    "HMI pic/XC.png", "HMI pic/XD.png", "HMI pic/Y.png", "HMI pic/X.png"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }

    void shippedPictures() {
        QFETCH(QString, file);
        // The folder comes from a macro set at build time, a string literal that the compiler
        // joins with the slash. The pictures of the source tree are read here, not the coloured
        // squares of writePictures().
        const QString path = QStringLiteral(PELLUCOR_PARAMETER_DIR "/") + file;
        QImageReader reader(path);
        // Read through a reader and not straight into a QImage, because only the reader can give
        // the reason for a failure and the number of images in the file.
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
        // The pictures lie on coloured buttons and bars, and without an alpha channel each would
        // bring its own solid rectangle.
        QVERIFY(image.hasAlphaChannel());
        if (file.endsWith(QStringLiteral(".ico")))
            QVERIFY(reader.imageCount() > 1); // several sizes for the title bar and the task bar
    }
};

// Supplies main() with a QApplication, which the widgets need. The include below is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLayout)
#include "test_layout.moc"
