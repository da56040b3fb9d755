// The two device views in the real window, offscreen: what the list and the cards show, search,
// sort, the not-online hint, clicks on the painted buttons and cards, and the launches they make
// (against the stand-in manager tool and viewer).

#include "app_context.h"
#include "app_log.h"
#include "device_delegates.h"
#include "device_status.h"
#include "device_views.h"
#include "devices_wiring.h"
#include "launch.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "platform.h"
#include "standin_calls.h"
#include "view_cells.h"
#include "window_assembly.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace devices;

namespace {

const QString kToolName = QString::fromStdString(platform::imageName("RORuzadiz"));
const QString kViewerName = QString::fromStdString(platform::imageName("vncviewer"));

// Decodes the literals as UTF-8, which the Chinese status words need.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Builds a record in the field order of a reply: name, address, status code, remark, model. The
// views expect these five fields.
QStringList rec(const char* name, const char* ip, const char* status, const char* remark, const char* model) {
    return {QString::fromUtf8(name), QString::fromUtf8(ip), QString::fromUtf8(status),
            QString::fromUtf8(remark), QString::fromUtf8(model)};
}

// A fleet in reply order: online, offline, inactivated, and an unknown status code.
QList<QStringList> fleet() {
    return {rec("bravo", "10.8.0.2", "1", "Line A", "XA^100"),
            rec("delta", "10.8.0.10", "0", "Hall 3", "XB20"), rec("alpha", "10.8.0.3", "2", "line a", "Y7"),
            rec("charlie", "10.8.0.4", "7", "Dock", "XC5")};
}

// A one-colour picture, so that a test can tell which file an icon came from.
void writePicture(const QString& path, const QColor& color) {
    // A failed QVERIFY marks the test as failed but returns from this helper only, so the caller
    // carries on.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "PNG"));
}

// The pictures have a single colour, so the scaling to 8 by 8 does not matter and one pixel near
// the middle identifies the file.
QRgb iconColor(const QIcon& icon) {
    return icon.pixmap(8, 8).toImage().pixel(4, 4);
}

// The colours differ from one another, so a colour found in an icon or on the screen leads back to
// one file name. init() writes the files from this same table.
const QHash<QString, QColor>& seriesColors() {
    static const QHash<QString, QColor> colors{
        {QStringLiteral("XA.png"), QColor(200, 0, 0)},  {QStringLiteral("XB.png"), QColor(0, 200, 0)},
        {QStringLiteral("XC.png"), QColor(0, 0, 200)},  {QStringLiteral("XD.png"), QColor(200, 200, 0)},
        {QStringLiteral("Y.png"), QColor(0, 200, 200)}, {QStringLiteral("X.png"), QColor(200, 0, 200)}};
    return colors;
}

QString paraDatHex(const char* ip) {
    QByteArray hex("01000000");
    for (const QString& part : QString::fromLatin1(ip).split(QLatin1Char('.')))
        hex += QByteArray::number(part.toInt(), 16).rightJustified(2, '0');
    return QString::fromLatin1(hex + "5555010000c20100");
}

// The window with the device handlers wired, in a fresh install root that holds the pictures and
// the stand-in tools.
class Window {
public:
    // The initialisers follow the order of the members: the context is built from the platform and
    // the log, which therefore have to exist first.
    explicit Window(const QString& root)
        : log(root + QStringLiteral("/PLR.log")), ctx(*system, log), suite(root + QStringLiteral("/suite")),
          vnc(root + QStringLiteral("/vnc")) {
        assembleMainWindow(ctx, ui, window);
        ctx.installRoot = root;
        ctx.paths.managerToolFolder = suite;
        ctx.paths.vncViewerFolder = vnc;
        connectDevicesHandlers(ctx);
        window.show();
        ui.tabs->setCurrentIndex(1);
    }

    // Gives empty text when the log cannot be opened. The file is read without line end
    // conversion, so the tests can look for the CR LF at the end of a message.
    QString logText() const {
        QFile file(log.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }
    QString callsFile() const { return suite + QStringLiteral("/RORuzadiz.calls"); }

    // The tools are started for real: the stand-ins record what they were given.
    const std::unique_ptr<platform::Platform> system = platform::createSystemPlatform();
    // Declared between the platform and the context, which uses both, so it is also destroyed
    // after the context.
    AppLog log;
    AppContext ctx;
    QString suite;
    QString vnc;
    layout::MainWindowUi ui;
    layout::MainWindow window; // destroyed before the context its handlers hold
};

// visualRect() gives viewport coordinates, and the click goes to the viewport for the same reason.
// The check catches a cell that is scrolled out of view, where the click would hit nothing or
// something else.
void clickCell(QTableView* table, int row, int column) {
    const QRect rect = table->visualRect(table->model()->index(row, column));
    QVERIFY(table->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// What a user does to press a painted button: a mouse click on its cell, or a key on the view's
// current cell ("space", "enter", "keypad enter"). For a key the cell is made current as the focus
// or the arrow keys make it; the row is not selected yet.
// The child of a device view's accessible interface that stands for a cell: Qt's numbering of a
// table's cells, the header row and column counted.
QAccessibleInterface* accessibleCell(QTableView* table, int row, int column) {
    // Row or column -1 addresses a header. With the list's 8 columns each row has 9 children, so
    // the header of row 0 is child 1 * 9 + 0 = 9, and the cell in row 2, column 4 is child 3 * 9 +
    // 5 = 32. The result is null if the view has no accessible interface.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
    return view ? view->child((row + 1) * (table->model()->columnCount() + 1) + column + 1) : nullptr;
}

// The button assistive technology finds for a cell: the cell itself in the list, the card's one
// child in the grid.
QAccessibleInterface* accessibleButton(QTableView* table, int row, int column) {
    // Tells the views apart by the role of the cell, not by the table. A null cell is passed on,
    // and pressCell() checks for it.
    QAccessibleInterface* cell = accessibleCell(table, row, column);
    if (cell && cell->role() == QAccessible::ListItem)
        return cell->child(0);
    return cell;
}

// Runs one of five ways to press the same cell, so that a data row can ask for any of them and the
// checks after it stay the same. The failures in here return from this helper only; the calling
// test goes on to its own checks.
void pressCell(QTableView* table, int row, int column, const QString& how) {
    if (how == QLatin1String("click")) {
        clickCell(table, row, column);
        return;
    }
    if (how == QLatin1String("accessible press")) {
        // Clears the selection so that a row found selected afterwards was selected by the press
        // itself.
        table->selectionModel()->clearSelection();
        QAccessibleInterface* button = accessibleButton(table, row, column);
        QVERIFY(button && button->role() == QAccessible::Button);
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions);
        // The button has to offer pressing as its single action; the comparison would fail on an
        // extra one.
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        return;
    }
    // NoUpdate moves the current cell without selecting it. The test can then see whether the key
    // selects the row, as a click would.
    table->selectionModel()->clearSelection();
    table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                             QItemSelectionModel::NoUpdate);
    if (how == QLatin1String("space"))
        QTest::keyClick(table, Qt::Key_Space);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(table, Qt::Key_Return);
    else if (how == QLatin1String("keypad enter"))
        QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
    else
        QFAIL("unknown way to press a cell");
}

// How many pixels at the middle of the cell's left edge show the focus frame's colour.
int focusFramePixels(QTableView* table, int row, int column) {
    // Looks at 5 by 5 pixels at the left edge, at half height, and counts exact matches with the
    // window text colour. The result runs from 0, no frame, to 25.
    const QImage shot = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(row, column));
    const QColor frame = table->palette().color(QPalette::WindowText);
    int pixels = 0;
    for (int x = cell.left(); x <= cell.left() + 4; ++x) {
        for (int y = cell.center().y() - 2; y <= cell.center().y() + 2; ++y)
            pixels += QColor(shot.pixel(x, y)) == frame;
    }
    return pixels;
}

void clickHeader(QTableView* table, int section) {
    QHeaderView* header = table->horizontalHeader();
    // The position takes scrolling into account. The middle of the section is used because a press
    // near its edge can start resizing the column instead of sorting.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QVERIFY(x < header->viewport()->width());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

QStringList column(QTableView* table, int c) {
    QStringList texts;
    for (int row = 0; row < rowCount(table); ++row)
        texts << (hasCell(table, row, c) ? cellText(table, row, c) : QStringLiteral("<none>"));
    return texts;
}

// Finds a device by its address, because its row changes with sorting. Returns -1 if the address
// is not shown.
int rowOf(QTableView* table, const QString& ip) {
    for (int row = 0; row < rowCount(table); ++row) {
        if (cellText(table, row, 0) == ip)
            return row;
    }
    return -1;
}

} // namespace

class TestDeviceViews final : public QObject {
    Q_OBJECT

private:
    // The folder is declared before the window, so it outlives the window even when cleanup() did
    // not run.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<Window> m_w;

    // Both references belong to the window of the running test; cleanup() ends their life.
    layout::MainWindowUi& ui() { return m_w->ui; }
    AppContext& ctx() { return m_w->ctx; }

private slots:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The install root also becomes the working directory, which the recorded calls report as
        // cwd.
        QVERIFY(QDir::setCurrent(m_root->path()));
        QDir root(m_root->path());
        QVERIFY(root.mkpath(QStringLiteral("Parameter/HMI pic")));
        // Red, green and blue are the icons for upload, download and pass-through.
        // buttonsArePainted() expects them in this order in columns 3 to 5.
        writePicture(root.filePath(QStringLiteral("Parameter/up.png")), Qt::red);
        writePicture(root.filePath(QStringLiteral("Parameter/down.png")), Qt::green);
        writePicture(root.filePath(QStringLiteral("Parameter/through.png")), Qt::blue);
        for (auto it = seriesColors().begin(); it != seriesColors().end(); ++it)
            writePicture(root.filePath(QStringLiteral("Parameter/HMI pic/") + it.key()), it.value());
        for (const QString& folder : {QStringLiteral("suite"), QStringLiteral("vnc")})
            QVERIFY(root.mkpath(folder));
        const QString tool = root.filePath(QStringLiteral("suite/") + kToolName);
        QVERIFY(QFile::copy(QStringLiteral(PELLUCOR_STANDINS_DIR "/RORuzadiz"), tool));
        // The copy is started as a program, so its owner needs the right to execute it.
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString viewer = root.filePath(QStringLiteral("vnc/") + kViewerName);
        QVERIFY(QFile::copy(QStringLiteral(PELLUCOR_STANDINS_DIR "/vncviewer"), viewer));
        QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Comes last, so that the pictures and the tools are in place before the window and its
        // handlers can look for them.
        m_w = std::make_unique<Window>(m_root->path());
    }

    void cleanup() {
        // The window has its log and its tools in the folder, so it goes first. The working
        // directory must leave the folder before the folder is deleted.
        m_w.reset();
        QDir::setCurrent(QDir::tempPath());
        m_root.reset();
    }

    // ---- list view ----

    void listShowsEachRecord() {
        // An old message is set first to show that drawing the list clears it. The rows appear in
        // the order of the records, without sorting.
        ctx().devices.records = fleet();
        ui().userMessageLabel->setText(QStringLiteral("old message"));
        ui().listViewButton->click();

        QTableView* table = ui().deviceList;
        QVERIFY(ctx().devices.listViewShown);
        QVERIFY(table->isVisible() && ui().searchButton->isVisible() && ui().searchEdit->isVisible());
        QVERIFY(!ui().deviceCards->isVisible());
        QCOMPARE(ui().userMessageLabel->text(), QString());
        QCOMPARE(column(table, 0), (L({"10.8.0.2", "10.8.0.10", "10.8.0.3", "10.8.0.4"})));
        QCOMPARE(column(table, 1), (L({"XA-100", "XB20", "Y7", "XC5"})));
        // Code 7 is no known status, and the list shows it with the word for online.
        QCOMPARE(column(table, 2), (L({"在线", "离线", "未激活", "在线"})));
        QCOMPARE(column(table, 6), (L({"bravo", "delta", "alpha", "charlie"})));
        QCOMPARE(column(table, 7), (L({"Line A", "Hall 3", "line a", "Dock"})));
        // The button columns hold no cells in the model. The buttons are painted, and
        // buttonsArePainted() checks them on the screen.
        for (int c : {3, 4, 5})
            QCOMPARE(column(table, c), L({"<none>", "<none>", "<none>", "<none>"}));
        // A drawing keeps the widths start-up gave the columns.
        for (int c = 0; c < 7; ++c)
            QCOMPARE(table->columnWidth(c), 115);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(table->rowHeight(row), table->verticalHeader()->defaultSectionSize());
            for (int c : {0, 1, 2, 6, 7}) {
                // Text is centred in each filled column, and the cells cannot be edited by typing.
                QCOMPARE(cellData(table, row, c, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
                QVERIFY(!(table->model()->flags(table->model()->index(row, c)) & Qt::ItemIsEditable));
            }
        }
    }

    // Each status is checked in both languages. Offline and online get a colour and a heavy font
    // of their own, while inactivated is black and sets no font.
    void statusWords_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("timesBlack");
        QTest::newRow("0 zh") << "0" << true << QStringLiteral("离线") << QColor(255, 0, 0) << true;
        QTest::newRow("0 en") << "0" << false << QStringLiteral("Offline") << QColor(255, 0, 0) << true;
        QTest::newRow("1 zh") << "1" << true << QStringLiteral("在线") << QColor(123, 176, 0) << true;
        QTest::newRow("1 en") << "1" << false << QStringLiteral("Online") << QColor(123, 176, 0) << true;
        QTest::newRow("2 zh") << "2" << true << QStringLiteral("未激活") << QColor(0, 0, 0) << false;
        QTest::newRow("2 en") << "2" << false << QStringLiteral("Inactivated") << QColor(0, 0, 0) << false;
        // A code outside 0, 1 and 2 gets the online look, and so does a 1 with a CR behind it.
        QTest::newRow("unknown") << "9" << false << QStringLiteral("Online") << QColor(123, 176, 0) << true;
        QTest::newRow("CR after the code")
            << "1\r" << false << QStringLiteral("Online") << QColor(123, 176, 0) << true;
    }
    void statusWords() {
        QFETCH(QString, code);
        QFETCH(bool, chinese);
        QFETCH(QString, word);
        QFETCH(QColor, color);
        QFETCH(bool, timesBlack);
        ctx().paths.chinese = chinese;
        QStringList record = rec("n", "10.8.0.2", "", "r", "X");
        // The code is put in afterwards because the row supplies it as a QString, and rec() takes
        // plain literals.
        record[2] = code;
        ctx().devices.records = {record};
        showListView(ctx());
        const QTableView* table = ui().deviceList;
        QCOMPARE(cellText(table, 0, 2), word);
        QCOMPARE(cellData(table, 0, 2, Qt::ForegroundRole).value<QBrush>().color(), color);
        // An invalid QVariant means that the cell sets no font, which is different from a cell
        // that sets the table's font explicitly.
        const QVariant font = cellData(table, 0, 2, Qt::FontRole);
        if (timesBlack) {
            QCOMPARE(font.value<QFont>().family(), QStringLiteral("Times"));
            QCOMPARE(font.value<QFont>().pointSize(), 11);
            QCOMPARE(font.value<QFont>().weight(), int(QFont::Black));
        } else {
            QCOMPARE(font, QVariant()); // the table's own font
        }
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ips");
        QTest::newRow("empty shows all") << QString() << L({"10.8.0.2", "10.8.0.10", "10.8.0.3", "10.8.0.4"});
        QTest::newRow("remark only") << QStringLiteral("Hall") << L({"10.8.0.10"});
        QTest::newRow("device name only") << QStringLiteral("charl") << L({"10.8.0.4"});
        QTest::newRow("case-sensitive") << QStringLiteral("line") << L({"10.8.0.3"});
        QTest::newRow("other case finds nothing") << QStringLiteral("BRAVO") << QStringList{};
        QTest::newRow("model as received, with ^") << QStringLiteral("XA^1") << L({"10.8.0.2"});
        QTest::newRow("model as shown, with -") << QStringLiteral("XA-1") << QStringList{};
        QTest::newRow("part of an address") << QStringLiteral("10.8.0.1") << L({"10.8.0.10"});
        QTest::newRow("not trimmed") << QStringLiteral(" bravo") << QStringList{};
        QTest::newRow("status word is not searched") << QStringLiteral("在线") << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, ips);
        ctx().devices.records = fleet();
        showListView(ctx());
        ui().searchEdit->setText(text);
        // The Return key in the search field has to filter without the button; the list was drawn
        // in full just before.
        QTest::keyClick(ui().searchEdit, Qt::Key_Return);
        QCOMPARE(column(ui().deviceList, 0), ips);
        // The search button gives the same, and the text stays for later drawings.
        ui().searchButton->click();
        QCOMPARE(column(ui().deviceList, 0), ips);
        QCOMPARE(ui().searchEdit->text(), text);
    }

    // The short record is put at index 2, between valid ones. Drawing stops there, so alpha and
    // charlie behind it do not appear although their records are complete.
    void shortRecordEndsTheList() {
        ctx().devices.records = fleet();
        ctx().devices.records.insert(
            2, QStringList{QStringLiteral("short"), QStringLiteral("10.8.0.9"), QStringLiteral("1")});
        showListView(ctx());
        QCOMPARE(column(ui().deviceList, 0), (L({"10.8.0.2", "10.8.0.10"})));
        // The number in the message counts from 0, so it is the index in the device records. The
        // blank before the line end is part of the expected text.
        QVERIFY2(m_w->logText().contains(
                     QStringLiteral(" - ERROR - openlist record 2 has 3 fields, 5 expected \r\n")),
                 qPrintable(m_w->logText()));
    }

    void emptyListAfterSelection() {
        ctx().devices.records = fleet();
        showListView(ctx());
        // Selecting the offline device brings up the hint that has to go when the list becomes
        // empty.
        clickCell(ui().deviceList, 1, 0);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("设备不在线."));
        ctx().devices.records.clear();
        showListView(ctx());
        QCOMPARE(rowCount(ui().deviceList), 0);
        // With a selection behind it, the redraw leaves a single blank in the label. A redraw
        // without one leaves it empty, as listShowsEachRecord() checks.
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral(" "));
    }

    // One direction toggle shared by the sortable columns; the other headers only hide the
    // indicator.
    void sortSequence() {
        ctx().devices.records = fleet();
        showListView(ctx());
        QTableView* table = ui().deviceList;
        QHeaderView* header = table->horizontalHeader();

        clickHeader(table, 6);
        // The first click sorts in descending order, and each click on a sortable header turns the
        // direction round, whichever column was sorted before.
        QCOMPARE(column(table, 6), (L({"delta", "charlie", "bravo", "alpha"})));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 6);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        clickHeader(table, 0);
        QCOMPARE(column(table, 0), (L({"10.8.0.10", "10.8.0.2", "10.8.0.3", "10.8.0.4"})));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Whole rows move.
        QCOMPARE(column(table, 6), (L({"delta", "bravo", "alpha", "charlie"})));
        QCOMPARE(column(table, 2), (L({"离线", "在线", "未激活", "在线"})));

        // These headers change neither the order of the rows nor the direction: the next sortable
        // click is descending, just as it would have been without them.
        for (int section : {3, 4, 5, 7}) {
            clickHeader(table, section);
            QVERIFY(!header->isSortIndicatorShown());
            QCOMPARE(column(table, 0), (L({"10.8.0.10", "10.8.0.2", "10.8.0.3", "10.8.0.4"})));
        }

        clickHeader(table, 1);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(column(table, 1), (L({"Y7", "XC5", "XB20", "XA-100"})));

        clickHeader(table, 2);
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The flag holds the direction for the next click. The last sort was ascending, so it is
        // false now.
        QVERIFY(!ctx().devices.sortAscending);

        // A redraw shows reply order again and leaves the indicator alone.
        showListView(ctx());
        // A redraw undoes the order but not the sort state, so the indicator can stand over a
        // column while the rows are in reply order.
        QCOMPARE(column(table, 0), (L({"10.8.0.2", "10.8.0.10", "10.8.0.3", "10.8.0.4"})));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 2);
        QVERIFY(!ctx().devices.sortAscending);
    }

    // Cells compare as text, character by character: upper case before lower case.
    void sortIsCaseSensitiveText() {
        // "Z" has a lower character code than "a", so Zeta is first when ascending and last when
        // descending. A comparison that ignored case would put it last when ascending.
        ctx().devices.records = {rec("alpha", "10.8.0.2", "1", "r", "X"),
                                 rec("Zeta", "10.8.0.3", "1", "r", "X"),
                                 rec("beta", "10.8.0.4", "1", "r", "X")};
        showListView(ctx());
        clickHeader(ui().deviceList, 6);
        QCOMPARE(column(ui().deviceList, 6), L({"beta", "alpha", "Zeta"}));
        clickHeader(ui().deviceList, 6);
        QCOMPARE(column(ui().deviceList, 6), L({"Zeta", "alpha", "beta"}));
    }

    // Equal texts keep the order the rows had before the click, in both directions, and the
    // selected device stays selected and current wherever its row goes.
    void sortIsStableAndKeepsTheSelection_data() {
        // The status column sorts by the word shown, not by the code. 离线 has a higher first
        // character than 在线, so a descending sort puts the offline n2 and n4 first, although their
        // code 0 is lower than 1. In the row "name, then status" the first click gives n5 to n1,
        // and the second keeps that order within each status: n5, n3, n1, then n4, n2.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("status, descending") << QList<int>{2} << L({"n2", "n4", "n1", "n3", "n5"});
        QTest::newRow("status, then status ascending")
            << QList<int>{2, 2} << L({"n1", "n3", "n5", "n2", "n4"});
        QTest::newRow("name, then status ascending") << QList<int>{6, 2} << L({"n5", "n3", "n1", "n4", "n2"});
        QTest::newRow("model, descending") << QList<int>{1} << L({"n2", "n4", "n1", "n3", "n5"});
    }
    // The models and status codes form two groups of equal texts, so an unstable sort would show
    // up as a changed order within a group.
    void sortIsStableAndKeepsTheSelection() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, names);
        ctx().devices.records = {rec("n1", "10.8.0.5", "1", "r", "XA"), rec("n2", "10.8.0.6", "0", "r", "XB"),
                                 rec("n3", "10.8.0.7", "1", "r", "XA"), rec("n4", "10.8.0.8", "0", "r", "XB"),
                                 rec("n5", "10.8.0.9", "1", "r", "XA")};
        showListView(ctx());
        QTableView* table = ui().deviceList;
        // Clicks the name cell of n4, not column 0, so that the check below sees the current
        // column kept as well as the row.
        clickCell(table, rowOf(table, QStringLiteral("10.8.0.8")), 6);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("设备不在线."));
        for (const int section : clicks)
            clickHeader(table, section);
        QCOMPARE(column(table, 6), names);
        const int row = rowOf(table, QStringLiteral("10.8.0.8"));
        QCOMPARE(table->currentIndex().row(), row);
        QCOMPARE(table->currentIndex().column(), 6);
        // selectedRows() lists rows that are selected in full, so one entry proves that the whole
        // row moved with its device.
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).row(), row);
        // Sorting does not touch the hint, which still describes the same selected device.
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("设备不在线."));
    }

    // After a sort each button still belongs to its own device.
    void buttonsMoveWithTheirRows() {
        // Record 2 is the inactivated alpha, while table row 2 is bravo after the sort. A button
        // that took the row number as a record index would start nothing here.
        ctx().devices.records = fleet();
        showListView(ctx());
        clickHeader(ui().deviceList, 6); // descending by name: bravo (10.8.0.2) is row 2
        const int row = rowOf(ui().deviceList, QStringLiteral("10.8.0.2"));
        QCOMPARE(row, 2);
        clickCell(ui().deviceList, row, 3);
        const QStringList calls = waitForCalls(m_w->callsFile());
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.at(0).startsWith(QStringLiteral("argc=1 argv=[UPLOAD] ")), qPrintable(calls.at(0)));
        // The address in Para.dat shows which device the tool was started for.
        QVERIFY2(calls.at(0).endsWith(QStringLiteral(" para=") + paraDatHex("10.8.0.2")),
                 qPrintable(calls.at(0)));
    }

    // Columns 3, 4 and 5 start the tool with UPLOAD, DOWNLOAD and NETWORKPORT. An expected label
    // of one blank means that the press neither starts a tool nor shows the hint.
    void actionButtons_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("mode"); // empty: nothing starts
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("how");
        QTest::newRow("online upload") << "10.8.0.2" << 3 << true << "UPLOAD" << QString() << "click";
        QTest::newRow("online download") << "10.8.0.2" << 4 << true << "DOWNLOAD" << QString() << "click";
        QTest::newRow("online pass-through")
            << "10.8.0.2" << 5 << false << "NETWORKPORT" << QString() << "click";
        QTest::newRow("offline upload")
            << "10.8.0.10" << 3 << true << QString() << QStringLiteral("设备不在线.") << "click";
        QTest::newRow("offline pass-through en") << "10.8.0.10" << 5 << false << QString()
                                                 << QStringLiteral("The device is not online.") << "click";
        QTest::newRow("inactivated download")
            << "10.8.0.3" << 4 << true << QString() << QStringLiteral("设备不在线.") << "click";
        // In the list this device looks online, so no hint appears, but its code is not 1 and
        // nothing is started. The card view answers the same code with the hint.
        QTest::newRow("unknown code shows online but starts nothing")
            << "10.8.0.4" << 4 << false << QString() << QStringLiteral(" ") << "click";
        // The keyboard does what the click does.
        QTest::newRow("online upload, Space") << "10.8.0.2" << 3 << true << "UPLOAD" << QString() << "space";
        QTest::newRow("online download, Enter")
            << "10.8.0.2" << 4 << false << "DOWNLOAD" << QString() << "enter";
        QTest::newRow("online pass-through, keypad Enter")
            << "10.8.0.2" << 5 << true << "NETWORKPORT" << QString() << "keypad enter";
        QTest::newRow("offline upload, Space")
            << "10.8.0.10" << 3 << true << QString() << QStringLiteral("设备不在线.") << "space";
        QTest::newRow("inactivated download, Enter")
            << "10.8.0.3" << 4 << false << QString() << QStringLiteral("The device is not online.")
            << "enter";
        QTest::newRow("unknown code, Space")
            << "10.8.0.4" << 5 << false << QString() << QStringLiteral(" ") << "space";
        // A screen reader's press does what the click does.
        QTest::newRow("online upload, accessible press")
            << "10.8.0.2" << 3 << true << "UPLOAD" << QString() << "accessible press";
        QTest::newRow("online pass-through, accessible press")
            << "10.8.0.2" << 5 << false << "NETWORKPORT" << QString() << "accessible press";
        QTest::newRow("offline download, accessible press")
            << "10.8.0.10" << 4 << false << QString() << QStringLiteral("The device is not online.")
            << "accessible press";
    }
    // Runs the same checks for the mouse, the keys and the accessible press, so the ways cannot
    // drift apart in what they select, show or start.
    void actionButtons() {
        QFETCH(QString, ip);
        QFETCH(int, column);
        QFETCH(bool, chinese);
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QFETCH(QString, how);
        ctx().paths.chinese = chinese;
        ctx().devices.records = fleet();
        // Opened first, because a launch is expected to close it.
        ui().signOutPanel->show();
        showListView(ctx());
        QTableView* table = ui().deviceList;
        const int row = rowOf(table, ip);
        pressCell(table, row, column, how);

        // The click makes the button's cell current and selects its row.
        QCOMPARE(table->currentIndex().row(), row);
        QCOMPARE(table->currentIndex().column(), column);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().at(0).row(), row);
        QCOMPARE(ui().userMessageLabel->text(), label);
        if (mode.isEmpty()) {
            // A wrongly started tool would need a moment to write its record. Without the wait the
            // check could pass before the file appeared.
            QTest::qWait(200);
            QVERIFY(!QFile::exists(m_w->callsFile()));
            // Para.dat is written for a launch, so it must not exist either when none takes place.
            QVERIFY(!QFile::exists(m_w->suite + QStringLiteral("/Para.dat")));
            return;
        }
        QVERIFY(!ui().signOutPanel->isVisible());
        const QStringList calls = waitForCalls(m_w->callsFile());
        QCOMPARE(calls.size(), 1);
        // The tool runs with the install root as its working directory. The path is made canonical
        // because the temporary folder may be reached through a symbolic link.
        QCOMPARE(calls.at(0), QStringLiteral("argc=1 argv=[%1] cwd=%2 para=%3")
                                  .arg(mode, QDir(m_root->path()).canonicalPath(), paraDatHex("10.8.0.2")));
    }

    void hintAfterLanguageSwitch() {
        ctx().devices.records = fleet();
        showListView(ctx()); // drawn in Chinese
        clickCell(ui().deviceList, 0, 0);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral(" "));

        ctx().paths.chinese = false;
        ui().applyEnglishTexts(&m_w->window);
        // A language switch alone leaves the drawn cells as they are, so the words in the status
        // column can be in another language than the program.
        QCOMPARE(cellText(ui().deviceList, 0, 2), QStringLiteral("在线")); // not redrawn
        // Row 0 is still selected from the first click. Going to row 2 and back makes the last
        // click a change of selection again.
        clickCell(ui().deviceList, 2, 0);
        clickCell(ui().deviceList, 0, 0);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("The device is not online."));

        // Once redrawn, the status cell holds the English word, and the online device gets the
        // blank label again.
        showListView(ctx());
        clickCell(ui().deviceList, 0, 6);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral(" "));
    }

    // Both addresses fail, but in different ways. "10.8.5" has too few parts and brings a message
    // without a log line. "10.8..5" has four parts with an empty third one, which is not a number,
    // and that is logged while the label stays blank.
    void listAddressFailures_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("logged");
        QTest::newRow("three parts, English even in Chinese")
            << "10.8.5" << QStringLiteral("Please Check IP Message") << false;
        QTest::newRow("not a number") << "10.8..5" << QStringLiteral(" ") << true;
    }
    // The device has status 1, so the address is the one thing that keeps the tool from starting.
    void listAddressFailures() {
        QFETCH(QString, ip);
        QFETCH(QString, label);
        QFETCH(bool, logged);
        ctx().devices.records = {QStringList{QStringLiteral("n"), ip, QStringLiteral("1"),
                                             QStringLiteral("r"), QStringLiteral("X")}};
        showListView(ctx());
        clickCell(ui().deviceList, 0, 4);
        QCOMPARE(ui().userMessageLabel->text(), label);
        QCOMPARE(m_w->logText().contains(QStringLiteral(" - ERROR - list_load error\r\n")), logged);
        // The address is checked before anything is written for the tool.
        QVERIFY(!QFile::exists(m_w->suite + QStringLiteral("/Para.dat")));
    }

    // Row 1 is the offline device, so this also shows that the buttons are painted for a device
    // they cannot start a tool for.
    void buttonsArePainted() {
        ctx().devices.records = fleet();
        showListView(ctx());
        QTableView* table = ui().deviceList;
        const QImage shot = table->viewport()->grab().toImage();
        const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
        for (int c = 3; c <= 5; ++c) {
            const QRect cell = table->visualRect(table->model()->index(1, c));
            QCOMPARE(QColor(shot.pixel(cell.center())), expected[c - 3]);
            // a square icon of 4/5 of the row's height, centred
            const int side = cell.height() * 4 / 5;
            // Probes two pixels inside the icon's lower right corner, and then three pixels beyond
            // its right edge. For a row 30 pixels high the side is 24, so the offsets from the
            // middle are 10 and 15.
            QCOMPARE(QColor(shot.pixel(cell.center() + QPoint(side / 2 - 2, side / 2 - 2))), expected[c - 3]);
            QVERIFY(QColor(shot.pixel(cell.center() + QPoint(side / 2 + 3, 0))) != expected[c - 3]);
        }
    }

    // ---- card view ----

    void cardGrid_data() {
        // The grid has records / 3 + 2 rows, in whole numbers: 4 records give 1 + 2 = 3 rows and 6
        // give 2 + 2 = 4. Even an empty grid has two.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 2;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("four") << 4 << 3;
        QTest::newRow("six") << 6 << 4;
    }
    void cardGrid() {
        QFETCH(int, records);
        QFETCH(int, rows);
        for (int k = 0; k < records; ++k)
            ctx().devices.records << QStringList{QStringLiteral("n"), QStringLiteral("10.8.1.%1").arg(k),
                                                 QStringLiteral("1"), QStringLiteral("r"),
                                                 QStringLiteral("X")};
        // Set to the other view first, so that the button has something to change.
        ctx().devices.listViewShown = true;
        // Taken before the drawing, as the height that rows without cards are expected to have.
        const int plainHeight = ui().deviceCards->verticalHeader()->defaultSectionSize();
        ui().cardsViewButton->click();

        QTableView* grid = ui().deviceCards;
        QVERIFY(!ctx().devices.listViewShown);
        QVERIFY(grid->isVisible());
        QVERIFY(!ui().deviceList->isVisible() && !ui().searchButton->isVisible() &&
                !ui().searchEdit->isVisible());
        QCOMPARE(grid->model()->columnCount(), 3);
        QCOMPARE(rowCount(grid), rows);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid->columnWidth(c), 375);
        // Record k stands in row k / 3 and column k % 3. The cells behind the last record have to
        // be absent, not empty.
        for (int k = 0; k < rows * 3; ++k) {
            QCOMPARE(hasCell(grid, k / 3, k % 3), k < records);
            if (k < records)
                QVERIFY(cellText(grid, k / 3, k % 3).endsWith(QStringLiteral("  10.8.1.%1").arg(k)));
        }
        // The rows of cards are a fifth of the grid's height; the rows below them keep the plain
        // height, also when a larger fleet was drawn before.
        for (int row = 0; row < rows; ++row)
            QCOMPARE(grid->rowHeight(row), row * 3 < records ? 138 : plainHeight);
        // Doubles the fleet and then goes back to the first size. With 4 records, row 2 holds
        // cards while there are 8 and none afterwards, so its height has to return to the plain
        // one.
        ctx().devices.records << ctx().devices.records;
        showCardView(ctx());
        ctx().devices.records = ctx().devices.records.mid(0, records);
        showCardView(ctx());
        QCOMPARE(rowCount(grid), rows);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(grid->rowHeight(row), row * 3 < records ? 138 : plainHeight);
        // The icon area is as high as a row of cards, and 192 of the card's 375 pixels wide.
        auto* delegate = qobject_cast<devices::FlatButtonDelegate*>(grid->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->iconSize(), QSize(192, 138));
    }

    void cardContent_data() {
        // A card shows three lines, each with two blanks in front: the model with ^ as "-" and cut
        // to 15 characters, the status word, and the address. The picture follows the series in
        // the model. X.png is what remains when no other picture fits, as the rows for "XE1",
        // "xa1" and "X^A1" show.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QColor>("color");
        // The green for an online card is (0, 128, 0), not the (123, 176, 0) that the list uses.
        QTest::newRow("XA, cut at 15, picture from all 20")
            << "XA^4567890123456789"
            << "1" << true << "  XA-456789012345\n  在线\n  10.8.0.7"
            << "XA.png" << QColor(0, 128, 0);
        QTest::newRow("exactly 15 kept") << "XB3456789012345"
                                         << "0" << false << "  XB3456789012345\n  Offline\n  10.8.0.7"
                                         << "XB.png" << QColor(255, 0, 0);
        QTest::newRow("XC") << "XC^9"
                            << "2" << false << "  XC-9\n  Inactivated\n  10.8.0.7"
                            << "XC.png" << QColor(0, 0, 0);
        QTest::newRow("XD") << "XD7"
                            << "2" << true << "  XD7\n  未激活\n  10.8.0.7"
                            << "XD.png" << QColor(0, 0, 0);
        QTest::newRow("Y") << "YX1"
                           << "0" << true << "  YX1\n  离线\n  10.8.0.7"
                           << "Y.png" << QColor(255, 0, 0);
        QTest::newRow("other X series") << "XE1"
                                        << "1" << false << "  XE1\n  Online\n  10.8.0.7"
                                        << "X.png" << QColor(0, 128, 0);
        QTest::newRow("lower case series") << "xa1"
                                           << "1" << false << "  xa1\n  Online\n  10.8.0.7"
                                           << "X.png" << QColor(0, 128, 0);
        QTest::newRow("^ seen as - by the picture test") << "X^A1"
                                                         << "1" << false << "  X-A1\n  Online\n  10.8.0.7"
                                                         << "X.png" << QColor(0, 128, 0);
        // XA starts at the sixteenth character here, so it is neither shown nor used to choose the
        // picture.
        QTest::newRow("series only beyond 15 characters")
            << "Z23456789012345XA"
            << "1" << false << "  Z23456789012345\n  Online\n  10.8.0.7"
            << "X.png" << QColor(0, 128, 0);
        QTest::newRow("unknown code green") << "Y2"
                                            << "5" << false << "  Y2\n  Online\n  10.8.0.7"
                                            << "Y.png" << QColor(0, 128, 0);
    }
    // Reads the card from the model, without looking at the screen; cardsArePainted() covers the
    // painting.
    void cardContent() {
        QFETCH(QString, model);
        QFETCH(QString, status);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        QFETCH(QColor, color);
        ctx().paths.chinese = chinese;
        ctx().devices.records = {QStringList{QStringLiteral("name"), QStringLiteral("10.8.0.7"), status,
                                             QStringLiteral("remark"), model}};
        showCardView(ctx());
        const QTableView* grid = ui().deviceCards;
        QVERIFY(hasCell(grid, 0, 0));
        QCOMPARE(cellText(grid, 0, 0), text);
        QCOMPARE(cellData(grid, 0, 0, Qt::ForegroundRole).value<QBrush>().color(), color);
        // The icon does not tell which file it came from, so its colour is compared with the one
        // that init() gave the expected picture.
        QCOMPARE(QColor(iconColor(cellData(grid, 0, 0, Qt::DecorationRole).value<QIcon>())),
                 seriesColors().value(picture));
    }

    // An XA and a Y model get pictures of different colours, so a card painted with its
    // neighbour's picture would be noticed.
    void cardsArePainted() {
        ctx().devices.records = {rec("n", "10.8.0.7", "0", "r", "XA1"), rec("n", "10.8.0.8", "1", "r", "Y1")};
        showCardView(ctx());
        QTableView* grid = ui().deviceCards;
        const QImage shot = grid->viewport()->grab().toImage();
        for (int k = 0; k < 2; ++k) {
            const QRect cell = grid->visualRect(grid->model()->index(0, k));
            QCOMPARE(cell.size(), QSize(375, 138));
            const QColor series =
                seriesColors().value(k == 0 ? QStringLiteral("XA.png") : QStringLiteral("Y.png"));
            // Counts the picture's pixels along the middle line of the card. More than 100 rules
            // out a picture squeezed by the text, and 192 is the width of the icon area.
            int pictureColumns = 0;
            for (int x = cell.left(); x <= cell.right(); ++x)
                pictureColumns += QColor(shot.pixel(x, cell.center().y())) == series;
            // the picture, 192 pixels wide when it fits beside the text, scaled into the cell
            QVERIFY2(pictureColumns > 100 && pictureColumns <= 192,
                     qPrintable(QString::number(pictureColumns)));
        }
    }

    // A selected card's text stands out from the selection's blue, whatever the device's status
    // (red, green or black text would not).
    void selectedCardIsReadable_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("online") << "1";
        QTest::newRow("offline") << "0";
        QTest::newRow("inactivated") << "2";
    }
    void selectedCardIsReadable() {
        QFETCH(QString, code);
        // The XC picture is a dark blue that does not stand out from the selection either.
        ctx().devices.records = {rec("n", "10.8.0.7", "", "r", "XC1")};
        ctx().devices.records[0][2] = code;
        showCardView(ctx());
        QTableView* grid = ui().deviceCards;
        const QModelIndex card = grid->model()->index(0, 0);
        // Selects the card without making it current or clicking it, so no launch takes place.
        grid->selectionModel()->select(card, QItemSelectionModel::ClearAndSelect);
        const QImage shot = grid->viewport()->grab(grid->visualRect(card)).toImage();
        // The selection is the colour that covers most of the cell.
        QHash<QRgb, int> counts;
        // Counts each colour in the card. The selection's colour is measured rather than taken
        // from the palette, so the check holds for what was really painted.
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        }
        const QRgb selection = std::max_element(counts.begin(), counts.end()).key();
        // Makes sure that the commonest colour is the selection's blue. If the card were drawn
        // unselected, the contrast below would be measured against the wrong background.
        QVERIFY2(qBlue(selection) > 200 && qRed(selection) < 50, "the card is not drawn selected");
        // Compares grey values, which qGray() weights as (11 r + 16 g + 5 b) / 32. Against a pure
        // blue of 39, white is 255 and passes by far. Red is 87, the status green 64, black 0 and
        // the XC picture 31, all less than 100 away, so none of them counts.
        int standingOut = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                standingOut += std::abs(qGray(shot.pixel(x, y)) - qGray(selection)) >= 100;
        }
        // Thirty pixels are far fewer than three lines of text cover, but more than a stray dot or
        // two.
        QVERIFY2(standingOut >= 30, qPrintable(QString::number(standingOut)));
    }

    // Record 1 has two fields, so the cards end after the first one.
    void shortRecordEndsTheCards() {
        ctx().devices.records = fleet();
        ctx().devices.records.insert(1, QStringList{QStringLiteral("short"), QStringLiteral("10.8.0.9")});
        showCardView(ctx());
        QTableView* grid = ui().deviceCards;
        // The grid is sized by the number of records, not of cards drawn: five records give 5 / 3
        // + 2 = 3 rows, although one card appears.
        QCOMPARE(rowCount(grid), 3);
        QVERIFY(hasCell(grid, 0, 0));
        QVERIFY(!hasCell(grid, 0, 1));
        // The message has the view's own name and, unlike the one for the list, no blank before
        // the line end.
        QVERIFY(m_w->logText().contains(
            QStringLiteral(" - ERROR - openviewer record 1 has 2 fields, 5 expected\r\n")));
    }

    // The card column counts within fleet(), before the test puts a spare device in front. A card
    // starts a DOWNLOAD for status 1, and any other code here, the unknown one included, brings
    // the hint.
    void cardClicks_data() {
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("how");
        QTest::newRow("online") << 0 << true << true << QString() << "click";
        QTest::newRow("offline zh") << 1 << true << false << QStringLiteral("设备不在线.") << "click";
        QTest::newRow("inactivated en")
            << 2 << false << false << QStringLiteral("The device is not online.") << "click";
        QTest::newRow("unknown code")
            << 3 << false << false << QStringLiteral("The device is not online.") << "click";
        QTest::newRow("online, Space") << 0 << true << true << QString() << "space";
        QTest::newRow("online, Enter") << 0 << false << true << QString() << "enter";
        QTest::newRow("offline, Space")
            << 1 << false << false << QStringLiteral("The device is not online.") << "space";
        QTest::newRow("unknown code, keypad Enter")
            << 3 << true << false << QStringLiteral("设备不在线.") << "keypad enter";
        QTest::newRow("online, accessible press") << 0 << false << true << QString() << "accessible press";
        QTest::newRow("inactivated, accessible press")
            << 2 << true << false << QStringLiteral("设备不在线.") << "accessible press";
    }
    // With the spare device in front, card 2 is record 3 and stands in row 1, column 0. A launch
    // that took the first record would show the address 10.8.0.99.
    void cardClicks() {
        QFETCH(int, card);
        QFETCH(bool, chinese);
        QFETCH(bool, starts);
        QFETCH(QString, label);
        QFETCH(QString, how);
        ctx().paths.chinese = chinese;
        ctx().devices.records = fleet();
        ctx().devices.records.prepend(
            rec("spare", "10.8.0.99", "1", "r", "X")); // the clicked record is not k = 0
        showCardView(ctx());
        // A text that no outcome leaves in place, so the label check proves that the press changed
        // it: to the hint, or to nothing for a launch.
        ui().userMessageLabel->setText(QStringLiteral("before"));
        ui().signOutPanel->show();
        QTableView* grid = ui().deviceCards;
        const int k = card + 1;
        pressCell(grid, k / 3, k % 3, how);
        QCOMPARE(grid->currentIndex().row(), k / 3);
        QCOMPARE(grid->currentIndex().column(), k % 3);
        QCOMPARE(ui().userMessageLabel->text(), label);
        if (!starts) {
            // Gives a wrongly started tool time to write its record before the file is looked for.
            QTest::qWait(200);
            QVERIFY(!QFile::exists(m_w->callsFile()));
            return;
        }
        QVERIFY(!ui().signOutPanel->isVisible());
        const QStringList calls = waitForCalls(m_w->callsFile());
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.at(0).startsWith(QStringLiteral("argc=1 argv=[DOWNLOAD] ")), qPrintable(calls.at(0)));
        QVERIFY2(calls.at(0).endsWith(QStringLiteral(" para=") + paraDatHex("10.8.0.2")),
                 qPrintable(calls.at(0)));
    }

    void emptyCellDoesNothing() {
        ctx().devices.records = fleet();
        showCardView(ctx());
        ui().userMessageLabel->setText(QStringLiteral("before"));
        // Four records reach to row 1, column 0. Row 2, column 1 would be record 7, so there is no
        // card, and the click must leave the label and the log alone.
        clickCell(ui().deviceCards, 2, 1);
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("before"));
        QVERIFY(m_w->logText().isEmpty());
    }

    // Differs from the list in two ways: the message for too few parts follows the language, and
    // for a part that is not a number the label keeps its old text.
    void cardAddressFailures_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("logged");
        QTest::newRow("three parts zh") << "10.8.5" << true << QStringLiteral("请检查IP消息") << false;
        QTest::newRow("three parts en")
            << "10.8.5" << false << QStringLiteral("Please Check IP Message") << false;
        QTest::newRow("not a number") << "10.x.0.5" << true << QStringLiteral("before") << true;
    }
    // The label is set after the drawing, so "before" can only stay if the click did not write to
    // it.
    void cardAddressFailures() {
        QFETCH(QString, ip);
        QFETCH(bool, chinese);
        QFETCH(QString, label);
        QFETCH(bool, logged);
        ctx().paths.chinese = chinese;
        ctx().devices.records = {QStringList{QStringLiteral("n"), ip, QStringLiteral("1"),
                                             QStringLiteral("r"), QStringLiteral("X")}};
        showCardView(ctx());
        ui().userMessageLabel->setText(QStringLiteral("before"));
        clickCell(ui().deviceCards, 0, 0);
        QCOMPARE(ui().userMessageLabel->text(), label);
        QCOMPARE(m_w->logText().contains(QStringLiteral(" - ERROR - view_load error\r\n")), logged);
    }

    // A card drawn before a refresh changed the device records finds no record behind it.
    void cardBeyondTheRecords() {
        ctx().devices.records = fleet();
        showCardView(ctx());
        ctx().devices.records.clear();
        // The cell is still there to be clicked, but its index 0 is past the end of the empty
        // records. The click has to end in a log line and start nothing.
        clickCell(ui().deviceCards, 0, 0);
        QVERIFY(m_w->logText().contains(QStringLiteral(" - ERROR - view_load error\r\n")));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_w->callsFile()));
    }

    // The card view leaves the message line as it is, while drawing the list clears it. A message
    // that has to survive a change of view is therefore safe from the one and not from the other.
    void cardsKeepTheMessage() {
        ctx().devices.records = fleet();
        ui().userMessageLabel->setText(QStringLiteral("Please set Ornith path"));
        showCardView(ctx());
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("Please set Ornith path"));
        showListView(ctx());
        QCOMPARE(ui().userMessageLabel->text(), QString());
    }

    // ---- the keyboard alone ----

    void keyboardReachesAndLaunches_data() {
        // The number of arrow presses equals the column to reach, since the focus starts in column
        // 0. Row 0 is the online device in both views, so that Space has something to start.
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("arrowsRight"); // from the cell the focus makes current, (0, 0)
        QTest::addColumn<QString>("mode");
        QTest::newRow("list, Upload of the first row") << true << 3 << "UPLOAD";
        QTest::newRow("list, Pass Through of the first row") << true << 5 << "NETWORKPORT";
        QTest::newRow("cards, the first card") << false << 0 << "DOWNLOAD";
    }
    // Tab from the tab bar reaches the current view, the arrows reach a button, Tab leaves the view,
    // the cell shows a focus frame while the view has the focus, and Space launches the tool.
    void keyboardReachesAndLaunches() {
        QFETCH(bool, list);
        QFETCH(int, arrowsRight);
        QFETCH(QString, mode);
        ctx().devices.records = fleet();
        if (list)
            showListView(ctx());
        else
            showCardView(ctx());
        QTableView* view = list ? ui().deviceList : ui().deviceCards;
        // Keyboard focus works only in an active window, and activation can take a moment, hence
        // the wait below.
        QApplication::setActiveWindow(&m_w->window);
        QVERIFY(QTest::qWaitForWindowActive(&m_w->window));
        // Starts from the tab bar, so that one Tab has to be enough to reach the view shown.
        ui().tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view);
        for (int i = 0; i < arrowsRight; ++i)
            QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), arrowsRight);

        // Tab goes on along the window's chain instead of through the cells; Shift+Tab comes
        // back to the same cell.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(view->currentIndex(), view->model()->index(0, arrowsRight));

        // The same cell is probed with and without the focus. A frame that stayed after the focus
        // moved to the button would fail the second check.
        QVERIFY2(focusFramePixels(view, 0, arrowsRight) > 0, "no focus frame on the current cell");
        ui().cardsViewButton->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusFramePixels(view, 0, arrowsRight), 0);
        // Brings the focus back, as Space has to go to the view again.
        view->setFocus(Qt::TabFocusReason);

        QTest::keyClick(view, Qt::Key_Space);
        const QStringList calls = waitForCalls(m_w->callsFile());
        QCOMPARE(calls.size(), 1);
        // The mode proves that the key worked on the cell reached with the arrows, and not on the
        // first one.
        QVERIFY2(calls.at(0).startsWith(QStringLiteral("argc=1 argv=[%1] ").arg(mode)),
                 qPrintable(calls.at(0)));
    }

    // Space clicks when it comes up, once however long it is held; other keys keep their work.
    void heldSpaceClicksOnce() {
        ctx().devices.records = fleet();
        showCardView(ctx());
        QTableView* grid = ui().deviceCards;
        // Card 0 is online, so a click on each repeat would show up as a launch.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyPress(grid, Qt::Key_Space);
        for (int i = 0; i < 3; ++i) { // a held key, as the system repeats it
            // The last argument marks the event as an automatic repeat. Without it, the first
            // release would count as letting go of the key.
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QApplication::sendEvent(grid, &up);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QApplication::sendEvent(grid, &down);
        }
        // Nothing may have started while the key was down: the press and the repeated pairs must
        // not click.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_w->callsFile()));
        QTest::keyRelease(grid, Qt::Key_Space);
        QCOMPARE(waitForCalls(m_w->callsFile()).size(), 1);
        // The arrow key still moves to the next card, and the second look at the calls shows that
        // it started nothing.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), 1);
        QTest::qWait(200);
        QCOMPARE(waitForCalls(m_w->callsFile()).size(), 1);
    }

    // ---- assistive technology ----

    void accessibleList_data() {
        // The separators follow the language too: a full-width comma in Chinese, a comma and a
        // blank in English. The button names contain the device's name, so they can be told apart
        // without seeing the row.
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("header");
        QTest::newRow("zh") << true << QStringLiteral("10.8.0.2，在线，XA-100")
                            << QStringList{QStringLiteral("上传到 bravo"), QStringLiteral("下载到 bravo"),
                                           QStringLiteral("透传到 bravo")}
                            << QStringLiteral("虚拟IP");
        QTest::newRow("en") << false << QStringLiteral("10.8.0.2, Online, XA-100")
                            << QStringList{QStringLiteral("Upload to bravo"),
                                           QStringLiteral("Download to bravo"),
                                           QStringLiteral("Pass through to bravo")}
                            << QStringLiteral("Virtual IP");
    }
    // Each row names its device and says its address, status and model; each painted button is
    // a named button, unavailable for a device that is not online; texts follow the language.
    void accessibleList() {
        // The cells are drawn in Chinese before the language is set. The descriptions and button
        // names have to follow the language as it is when they are asked for, while the text of a
        // cell stays as drawn.
        QFETCH(bool, chinese);
        QFETCH(QString, device);
        QFETCH(QStringList, buttons);
        QFETCH(QString, header);
        ctx().devices.records = fleet();
        showListView(ctx());           // drawn in Chinese
        ctx().paths.chinese = chinese; // a language switch: the headers follow, the cells stay
        if (!chinese)
            ui().applyEnglishTexts(&m_w->window);
        QTableView* table = ui().deviceList;
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
        QVERIFY(view);
        QCOMPARE(view->role(), QAccessible::Table);
        // Four rows and the header row, each with eight columns and the row header: 5 * 9 = 45
        // children.
        QCOMPARE(view->childCount(), (4 + 1) * (8 + 1));

        // Column -1 is the row header, which carries the device's name and description for the
        // whole row.
        QAccessibleInterface* row = accessibleCell(table, 0, -1);
        QCOMPARE(row->role(), QAccessible::RowHeader);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("bravo"));
        QCOMPARE(row->text(QAccessible::Description), device);
        // The reverse of the numbering in accessibleCell(): row 0, column -1 is child 9.
        QCOMPARE(view->indexOfChild(row), 9);
        QCOMPARE(row->parent(), view);
        QCOMPARE(accessibleCell(table, -1, 0)->text(QAccessible::Name), header);
        QCOMPARE(accessibleCell(table, 0, 2)->text(QAccessible::Name), QStringLiteral("在线")); // as drawn
        for (int c = 3; c <= 5; ++c) {
            QAccessibleInterface* button = accessibleCell(table, 0, c);
            QCOMPARE(button->role(), QAccessible::Button);
            QCOMPARE(button->text(QAccessible::Name), buttons.at(c - 3));
            QVERIFY(!button->state().disabled);
            QVERIFY(button->state().focusable);
            QVERIFY(!button->rect().isEmpty());
            // Looks the button up again by the middle of its own rectangle. The position and the
            // index have to lead to the very same interface object.
            QCOMPARE(view->childAt(button->rect().center().x(), button->rect().center().y()), button);
        }
        // Offline, inactivated and an unknown code: nothing starts, the buttons are unavailable.
        for (int r = 1; r < 4; ++r) {
            // The unknown code in row 3 reads as online in the list, but its buttons are
            // unavailable like those of the other two.
            for (int c = 3; c <= 5; ++c)
                QVERIFY2(accessibleCell(table, r, c)->state().disabled, qPrintable(QString::number(r)));
        }
        QVERIFY(!accessibleCell(table, 0, 0)->actionInterface()); // a text cell is not a button

        // The current cell is the focused child, which the view's focus events point at.
        QApplication::setActiveWindow(&m_w->window);
        // The view needs the focus itself before one of its children can count as focused.
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(2, 4));
        QCOMPARE(view->focusChild(), accessibleCell(table, 2, 4));
        QVERIFY(accessibleCell(table, 2, 4)->state().focused);

        // A new drawing (here sorted by name) describes the rows as they now stand.
        ui().searchEdit->setText(QStringLiteral("alpha"));
        showListView(ctx());
        // One row matches the search, so (1 + 1) * 9 = 18 children remain. Interfaces for the rows
        // that are gone must not be counted.
        QCOMPARE(view->childCount(), (1 + 1) * (8 + 1));
        QCOMPARE(accessibleCell(table, 0, -1)->text(QAccessible::Name), QStringLiteral("alpha"));
        // Alpha is inactivated. Row 0 held the online bravo before, so a state left over from the
        // old drawing would be noticed here.
        QVERIFY(accessibleCell(table, 0, 3)->state().disabled);
    }

    // Pressing a column header through the accessibility API sorts as a click on it does.
    void accessibleHeaderSorts() {
        ctx().devices.records = fleet();
        showListView(ctx());
        QTableView* table = ui().deviceList;
        // Row -1 is the header row, and column 6 holds the device names. The first press sorts in
        // descending order, like a first click.
        QAccessibleInterface* header = accessibleCell(table, -1, 6);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(column(table, 6), (L({"delta", "charlie", "bravo", "alpha"})));
    }

    // Both rows describe the offline delta, whose model has no ^ to replace.
    void accessibleCards_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("description");
        QTest::newRow("zh") << true << QStringLiteral("下载到 delta")
                            << QStringLiteral("10.8.0.10，离线，XB20");
        QTest::newRow("en") << false << QStringLiteral("Download to delta")
                            << QStringLiteral("10.8.0.10, Offline, XB20");
    }
    void accessibleCards() {
        QFETCH(bool, chinese);
        QFETCH(QString, button);
        QFETCH(QString, description);
        ctx().devices.records = fleet();
        showCardView(ctx());
        // Set after the drawing and without a redraw, so the texts have to be made in the current
        // language when they are read.
        ctx().paths.chinese = chinese;
        QTableView* grid = ui().deviceCards;
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid);
        QCOMPARE(view->role(), QAccessible::List);
        // In the grid a card is a list item with one button inside, where the list has the button
        // as the cell itself. accessibleButton() hides this difference from the press tests.
        QAccessibleInterface* card = accessibleCell(grid, 0, 1);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("delta"));
        QCOMPARE(card->text(QAccessible::Description), description);
        QCOMPARE(card->childCount(), 1);
        QAccessibleInterface* press = card->child(0);
        QCOMPARE(press->role(), QAccessible::Button);
        QCOMPARE(press->text(QAccessible::Name), button);
        // Parent and child have to agree about each other, since a screen reader walks the tree in
        // both directions.
        QCOMPARE(press->parent(), card);
        QCOMPARE(card->indexOfChild(press), 0);
        // Delta is offline and its button unavailable; bravo at place 0 is online and can be
        // pressed.
        QVERIFY(press->state().disabled);
        QVERIFY(!accessibleButton(grid, 0, 0)->state().disabled);
        // The hidden headers and the cells without a card are nothing a reader should offer.
        QVERIFY(accessibleCell(grid, -1, 0)->state().invisible);
        QVERIFY(accessibleCell(grid, 0, -1)->state().invisible);
        QVERIFY(accessibleCell(grid, 1, 2)->state().invisible); // the fifth place holds no card
        QVERIFY(accessibleCell(grid, 1, 0)->role() == QAccessible::ListItem);
        // Hidden with its view.
        showListView(ctx());
        // The cards are still in their model when the list takes over, so the state has to come
        // from the view being hidden.
        QVERIFY(accessibleCell(grid, 0, 0)->state().invisible);
    }

    // ---- the other controls ----

    void vncButton() {
        // An offline device is selected on purpose: the viewer starts without regard to the
        // selection, and the hint is cleared.
        ctx().devices.records = fleet();
        showListView(ctx());
        clickCell(ui().deviceList, 1, 0);
        ui().signOutPanel->show();
        ui().vncButton->click();
        QVERIFY(!ui().signOutPanel->isVisible());
        QCOMPARE(ui().userMessageLabel->text(), QString());
        const QStringList calls = waitForCalls(m_w->vnc + QStringLiteral("/vncviewer.calls"));
        // The viewer gets no arguments and no Para.dat, so no device is passed on to it.
        QCOMPARE(calls, QStringList{
                            QStringLiteral("argc=0 argv= cwd=%1").arg(QDir(m_root->path()).canonicalPath())});

        // A folder that does not exist makes the second launch fail, which asks for the path
        // instead.
        ctx().paths.vncViewerFolder = m_root->filePath(QStringLiteral("nowhere"));
        ui().vncButton->click();
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("请设置VNC Viewer路径"));
    }

    // No account has been set in the session. The refresh has to fail before it chooses a service
    // address, and it closes the sign-out panel all the same.
    void refreshBeforeLogin() {
        ui().signOutPanel->show();
        ui().refreshButton->click();
        QVERIFY(!ui().signOutPanel->isVisible());
        QCOMPARE(ui().userMessageLabel->text(), QStringLiteral("刷新失败"));
        QVERIFY(m_w->logText().endsWith(QStringLiteral(" - ERROR - update_data--get_message Error\r\n")));
        QCOMPARE(ctx().session.serviceAddress, QString()); // no query was made
    }
};

// Supplies main() with the QApplication that the window needs. The moc output is included below
// because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestDeviceViews)
#include "test_device_views.moc"
