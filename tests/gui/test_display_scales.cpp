// The window at the display scales Windows users have (100 %, 125 %, 150 %, 175 %, 200 %) in both
// languages, drawn offscreen through a paint device that records what each widget draws: every text
// must lie whole inside its control (and inside its cell or header section, unshortened), and every
// picture must be drawn from a source at least as large as it is drawn. Also the choice of the scale
// that lets the window fit its screen's work area.

#include "device_views.h"
#include "display_scale.h"
#include "layout_shrink.h"
#include "layout_window.h"
#include "messages.h"
#include "readable_style.h"
#include "status_indicator.h"
#include "temp_install_root.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>
#include <qpa/qplatformscreen.h>

#include <cmath>
#include <vector>

using namespace app;
using namespace devices;

namespace {

// What one widget drew, in device pixels of its own rectangle.
struct DrawnText {
    QString text;
    QRectF box;
};
struct DrawnPicture {
    // Position and size after the painter's transformation, while source keeps only a size in the
    // picture's own pixels. faultsOf compares the two to see whether the picture was enlarged.
    QRectF target;
    QSizeF source;
};

// Keeps the text items and pictures a painter hands it, with the transformation of the moment.
class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, which could turn a text or
    // a picture into paths before it reaches the recording functions below.
    RecordingEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // The painter reports only what changed since the last call, and the transform in the state is
    // valid only when its flag is set. It is therefore kept in m_transform for the draw calls that
    // follow.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    // Shapes leave no record, because faultsOf judges texts and pictures only.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    // The target arrives in logical coordinates. At 150 % a 20x20 icon maps to 30x30 device
    // pixels, so a 20x20 source would be recorded as smaller than its target.
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF& source) override {
        pictures.push_back({m_transform.mapRect(target), source.size()});
    }
    void drawImage(const QRectF& target, const QImage&, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        pictures.push_back({m_transform.mapRect(target), source.size()});
    }
    // The origin lies on the baseline, so the box starts one ascent above it. With origin y 20,
    // ascent 12 and descent 4 the box runs from 8 to 24, before the transformation to device
    // pixels.
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        texts.push_back({item.text(), m_transform.mapRect(box)});
    }

    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;

private:
    QTransform m_transform;
};

// Has no pixels of its own. It answers the painter's questions about size and scale, so a widget
// draws as it would at that display scale, and its engine keeps what was drawn.
class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(QSize size, qreal scale) : m_size(size), m_scale(scale) {}
    // QPaintDevice declares this function const but wants a pointer the painter can modify, hence
    // the mutable engine.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            // Rounded up so that a fraction of a pixel still counts as part of the device: 101
            // wide at 1.25 is 126.25 and becomes 127.
            return qCeil(m_size.width() * m_scale);
        case PdmHeight:
            return qCeil(m_size.height() * m_scale);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // The resolution stays the same at each scale, so fonts given in points keep their
            // logical size and the enlargement comes from the pixel ratio alone. Raising both
            // would scale texts twice.
            return 96;
        case PdmDevicePixelRatio:
            // This metric holds whole numbers only, so 1.25 is reported as 1. The exact ratio goes
            // out through the scaled metric below.
            return qMax(1, qRound(m_scale));
        case PdmDevicePixelRatioScaled:
            // A fixed-point number: devicePixelRatioF() divides it by the same factor, which
            // brings a fraction such as 1.25 back intact.
            return qRound(m_scale * devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    qreal m_scale;
    mutable RecordingEngine m_engine;
};

constexpr qreal kTolerance = 1.0; // device pixels of rounding

// Each edge may stick out by kTolerance and no more: against a right edge at 100, a text ending at
// 101 passes and one ending at 101.5 does not.
bool inside(const QRectF& inner, const QRectF& outer) {
    return inner.left() >= outer.left() - kTolerance && inner.top() >= outer.top() - kTolerance &&
           inner.right() <= outer.right() + kTolerance && inner.bottom() <= outer.bottom() + kTolerance;
}

// Stays in floating point, so no rounding is added to the tolerance: a width of 33 at 1.25 is
// 41.25.
QRectF scaled(const QRect& rect, qreal scale) {
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
}

// Each widget around a control clips what the control draws.
bool insideAncestors(const QWidget* widget, const QRectF& box, qreal scale) {
    for (const QWidget* around = widget->parentWidget(); around != nullptr; around = around->parentWidget()) {
        // The ancestor's rectangle expressed in the widget's own coordinates, the ones the box
        // uses. For a child at (10, 5) in a 200x100 panel it is 200x100 at (-10, -5).
        const QRect area(widget->mapFrom(around, QPoint(0, 0)), around->size());
        if (!inside(box, scaled(area, scale)))
            return false;
        // The window itself is still checked before the walk ends; a parent of a separate window
        // does not clip it.
        if (around->isWindow())
            break;
    }
    return true;
}

QString describe(const QWidget* widget) {
    QStringList names;
    // Climbs to the nearest named ancestor and lists class names on the way, so an unnamed QWidget
    // inside "tabs" is reported as "tabs/QWidget".
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            names.prepend(w->objectName());
            break;
        }
        names.prepend(QString::fromLatin1(w->metaObject()->className()));
    }
    return names.join(QLatin1Char('/'));
}

QString describeRect(const QRectF& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The cells a view's viewport draws texts into, or the sections of a header; empty for other widgets.
std::vector<QRectF> cellsOf(const QWidget* widget, qreal scale) {
    std::vector<QRectF> cells;
    // An item view paints its items into its viewport, so the widget that draws the texts is the
    // viewport and the view is its parent.
    const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
    if (view == nullptr || view->viewport() != widget || view->model() == nullptr)
        return cells;
    // A header is an item view too, but its areas are sections rather than model indexes, so it
    // has to be told apart before the general case below.
    if (const auto* header = qobject_cast<const QHeaderView*>(view)) {
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            // The position in the viewport already accounts for scrolling and moved sections, so
            // it matches where the header paints section i.
            const int at = header->sectionViewportPosition(i);
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(at, 0, header->sectionSize(i), widget->height())
                                      : QRect(0, at, widget->width(), header->sectionSize(i));
            cells.push_back(scaled(section, scale));
        }
        return cells;
    }
    // Walks top-level rows only. A view that shows child items would need their rectangles added
    // here, or their texts would be reported as lying in no cell.
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            cells.push_back(scaled(view->visualRect(model->index(row, column)), scale));
    return cells;
}

// Every visible widget of the window drawn alone; what is wrong with what it drew, one line each.
QStringList faultsOf(QWidget* window, qreal scale) {
    QStringList faults;
    // findChildren goes through all levels but leaves out the window itself, which is therefore
    // put in front.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Widgets on a tab page or panel that is not showing are skipped, so the caller must bring
        // up each state it wants examined.
        if (!widget->isVisible() || widget->size().isEmpty())
            continue;
        // A new device for each widget keeps the recordings apart, so each fault names the widget
        // that drew the text or picture.
        RecordingDevice device(widget->size(), scale);
        // Without the DrawChildren flag only the widget's own painting is recorded. Child widgets
        // get their own turn in the loop and are measured against their own rectangle.
        widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRectF bounds = scaled(widget->rect(), scale);
        const std::vector<QRectF> cells = cellsOf(widget, scale);
        for (const DrawnText& text : device.engine().texts) {
            if (text.text.trimmed().isEmpty())
                continue;
            const QString where = QStringLiteral("%1: \"%2\"").arg(describe(widget), text.text);
            // Qt puts this ellipsis character in when it shortens a text to fit. A text that
            // contains the character itself would be reported as well.
            if (text.text.contains(QChar(0x2026)))
                faults << where + QStringLiteral(" is shortened");
            if (!inside(text.box, bounds))
                faults << where + QStringLiteral(" runs out of its control (%1 outside %2)")
                                      .arg(describeRect(text.box), describeRect(bounds));
            else if (!insideAncestors(widget, text.box, scale))
                faults << where + QStringLiteral(" is cut by a panel around its control");
            if (!cells.empty()) {
                // A text belongs to the cell that holds its centre. It is a fault if no cell does,
                // or if the text reaches past the edges of that cell.
                const auto cell = std::find_if(cells.begin(), cells.end(), [&text](const QRectF& c) {
                    return c.contains(text.box.center());
                });
                if (cell == cells.end() || !inside(text.box, *cell))
                    faults << where + QStringLiteral(" runs out of its cell");
            }
        }
        for (const DrawnPicture& picture : device.engine().pictures) {
            // Half a pixel is allowed for fractional scales. A 25-pixel icon at 150 % is drawn
            // 37.5 wide: a source 37 wide passes, one 36 wide is reported.
            if (picture.source.width() + 0.5 < picture.target.width() ||
                picture.source.height() + 0.5 < picture.target.height())
                faults << QStringLiteral("%1: a %2x%3 picture drawn at %4x%5")
                              .arg(describe(widget))
                              .arg(picture.source.width())
                              .arg(picture.source.height())
                              .arg(picture.target.width())
                              .arg(picture.target.height());
        }
    }
    return faults;
}

// The order of the fields is fixed: name, address, status, remark, model. The literals are read as
// UTF-8 because some of them are Chinese.
QStringList rec(const char* name, const char* ip, const char* status, const char* remark, const char* model) {
    return {QString::fromUtf8(name), QString::fromUtf8(ip), QString::fromUtf8(status),
            QString::fromUtf8(remark), QString::fromUtf8(model)};
}

// Devices as a service lists them: every status, long names, every series picture.
QList<QStringList> fleet() {
    // Between them the records have Latin and Chinese names, the status values 0, 1, 2 and 7, and
    // an empty remark, so cards and rows are measured with all of these.
    return {rec("PressLine-Hall-A-07", "10.8.0.11", "1", "Hydraulic press, line 1", "XA^070"),
            rec("Packer", "10.8.0.13", "0", "Hall B", "XB^070W"),
            rec("烤箱控制屏", "10.8.0.15", "2", "烘焙车间二号线", "XC^150"),
            rec("Boiler", "10.8.0.17", "1", "Utilities", "XD^100Pro"),
            rec("Gateway", "10.8.0.19", "7", "Dock", "Y^7"),
            rec("Panel", "10.8.0.21", "1", "", "X^43")};
}

// The longest message each message line shows, in both languages.
const MessagePair kLoginTabMessages[] = {{"请检查VPN路径和文件", "Please check the path and VPN file"},
                                         {"请修改路径权限", "Please Modify the Path Permissions"},
                                         {"未接受到服务器返回信息!", "No Receive Data From Sever!"}};
// The dots are plain full stops. Written with the ellipsis character, the message would be
// reported as shortened by faultsOf.
const MessagePair kUserTabMessages[] = {{"请退出并获得证书", "Please sign out and get certificate"},
                                        {"请设置VNC Viewer路径", "Please set the VNC Viewer path"},
                                        {"断开连接中......", "Disconnecting, please wait......"}};

} // namespace

// The scale of the primary screen and the application font belong to the whole process, so a test
// that changes them has to put them back or the next one measures something else.
class TestDisplayScales : public QObject {
    Q_OBJECT

private slots:
    // The copies go to relative paths and land in whatever directory is current once
    // TempInstallRoot has been built, so it has to come first.
    void initTestCase() {
        m_pictures = std::make_unique<TempInstallRoot>();
        QDirIterator files(QStringLiteral(PELLUCOR_PARAMETER_DIR), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            // The path below the source folder is kept, so a file a/b.png ends up as
            // Parameter/a/b.png.
            const QString target = QStringLiteral("Parameter/") +
                                   QDir(QStringLiteral(PELLUCOR_PARAMETER_DIR)).relativeFilePath(source);
            // QFile::copy does not create folders, so the one for the target must exist before the
            // copy. It also fails if the target already exists.
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(QFile::copy(source, target));
        }
    }

    void cleanupTestCase() { layout::drawScreenAt(QGuiApplication::primaryScreen(), 1.0); }

    void everyTextWholeEveryPictureSharp_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("chinese");
        // Six scales in two languages make twelve rows, each with a window of its own.
        for (const qreal scale : {layout::kSmallestScale, 1.0, 1.25, 1.5, 1.75, 2.0}) {
            for (const bool chinese : {true, false}) {
                const QByteArray name =
                    QByteArray::number(qRound(scale * 100)) + "% " + (chinese ? "Chinese" : "English");
                QTest::newRow(name.constData()) << scale << chinese;
            }
        }
    }

    // Takes one window through its states and collects the faults of all of them before failing,
    // so a single run lists everything that does not fit at this scale.
    void everyTextWholeEveryPictureSharp() {
        QFETCH(qreal, scale);
        QFETCH(bool, chinese);
        // Below 100 % Qt draws at 1 and the layout itself shrinks.
        const qreal drawnAt = std::max(scale, 1.0);
        // Set before the window is built, so that its layout and pictures are made for this scale
        // from the beginning.
        layout::drawScreenAt(QGuiApplication::primaryScreen(), drawnAt);
        const QFont applicationFont = QApplication::font();
        // A failed QVERIFY returns from the function at once, and the guard restores the font on
        // that way out too. Being declared before the window, it runs after the window is
        // destroyed.
        const auto restoreFont = qScopeGuard([&applicationFont] { QApplication::setFont(applicationFont); });
        LayoutWindow w;
        w.startUp(chinese);
        if (scale < 1.0)
            shrinkLayout(&w.window, scale);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The boxes are judged at drawnAt, so the results would mean nothing if the window were
        // really shown at another ratio.
        QVERIFY(qAbs(w.window.devicePixelRatioF() - drawnAt) < 1e-3);
        QStringList faults;
        // Pending layout and show events are handled first; otherwise the widgets would be
        // measured with the geometry of the previous state. The state goes in front of each fault.
        const auto check = [&](const QString& state) {
            QCoreApplication::processEvents();
            for (const QString& fault : faultsOf(&w.window, drawnAt))
                faults << state + QStringLiteral(": ") + fault;
        };

        check(QStringLiteral("login tab"));
        for (const MessagePair& message : kLoginTabMessages) {
            w.ui.loginMessageLabel->setText(pick(message, chinese));
            check(QStringLiteral("login message"));
        }
        // The progress bar and the path panel are made visible here because faultsOf passes over
        // hidden widgets.
        w.ui.loginProgressBar->show();
        w.ui.folderPanel->show();
        w.ui.folderPanelManagerToolEdit->setText(QStringLiteral("C:/Program Files/Ornith"));
        w.ui.folderPanelOpenVpnEdit->setText(QStringLiteral("C:/Program Files/OpenVPN"));
        check(QStringLiteral("path panel"));

        w.ui.tabs->setCurrentWidget(w.ui.userTab);
        // The records must be in place before showCardView and showListView are called to present
        // them.
        w.ctx.devices.records = fleet();
        w.ui.userInfoLabel->setText(chinese ? QStringLiteral("群名: PellucorDemo  用户名: demo@example.com")
                                            : QStringLiteral("Group: PellucorDemo  User: demo@example.com"));
        showCardView(w.ctx);
        check(QStringLiteral("cards"));
        w.ui.deviceCards->selectionModel()->select(w.ui.deviceCards->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        check(QStringLiteral("selected card"));
        showListView(w.ctx);
        // The list is examined once for each message, so the longest message line and the table
        // are measured together.
        for (const MessagePair& message : kUserTabMessages) {
            w.ui.userMessageLabel->setText(pick(message, chinese));
            check(QStringLiteral("list"));
        }
        w.ui.signOutPanel->show();
        check(QStringLiteral("sign-out panel"));
        w.ui.signOutPanel->hide();
        w.ui.connectionPanel->show();
        w.ui.openVpnFolderEdit->setText(QStringLiteral("C:/Program Files/OpenVPN"));
        w.ui.vncFolderEdit->setText(QStringLiteral("C:/Program Files/RealVNC"));
        w.ui.managerToolFolderEdit->setText(QStringLiteral("C:/Program Files/Ornith"));
        w.ui.openVpnLogView->addItem(
            QStringLiteral("Mon Dec 14 20:00:00 2026 Initialization Sequence Completed"));
        // The tunnel is shown up and then down, so the panel is measured in both of its states.
        tunnel::showTunnelState(w.ctx, true);
        check(QStringLiteral("connection panel"));
        tunnel::showTunnelState(w.ctx, false);
        check(QStringLiteral("connection panel, down"));

        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void fitsTheWorkArea_data() {
        QTest::addColumn<qreal>("display");
        QTest::addColumn<QSize>("workArea");
        QTest::addColumn<qreal>("expected");
        // 1178 x 800, 1194 x 840 with its frame.
        QTest::newRow("1920x1080 at 100 %") << 1.0 << QSize(1920, 1040) << 1.0;
        QTest::newRow("2560x1440 at 150 %") << 1.5 << QSize(2560, 1400) << 1.5;
        QTest::newRow("3840x2160 at 200 %") << 2.0 << QSize(3840, 2080) << 2.0;
        // QSize rounds when multiplied: 1194 x 840 at 1.25 gives 1493 x 1050, just enough for the
        // full scale.
        QTest::newRow("exactly fits") << 1.25 << QSize(1194, 840) * 1.25 << 1.25;
        // The height decides: 1040 / 840 is 1.238, cut down to whole hundredths. Rounding to the
        // nearest would give 1.24, which needs 1042 pixels.
        QTest::newRow("1920x1080 at 125 %") << 1.25 << QSize(1920, 1040) << 1.23;
        QTest::newRow("1920x1080 at 150 %") << 1.5 << QSize(1920, 1032) << 1.22;
        QTest::newRow("1920x1080 at 175 %") << 1.75 << QSize(1920, 1032) << 1.22;
        // 1500 / 1194 is 1.256, while the height would allow 1400 / 840, or 1.66. The smaller one
        // counts.
        QTest::newRow("narrow: the width decides") << 1.5 << QSize(1500, 1400) << 1.25;
        QTest::newRow("exactly fits at 100 %") << 1.0 << QSize(1194, 840) << 1.0;
        QTest::newRow("1366x768 at 100 %: the frame stays, the window shrinks")
            << 1.0 << QSize(1366, 728) << 0.86;
        // Below 100 % the frame is taken off first: (728 - 40) / 800 is 0.86, whatever the scale
        // of the display.
        QTest::newRow("1366x768 at 125 %") << 1.25 << QSize(1366, 728) << 0.86;
        QTest::newRow("1366x768 without a task bar") << 1.0 << QSize(1366, 768) << 0.91;
        QTest::newRow("1280x720 above a task bar: the floor")
            << 1.0 << QSize(1280, 680) << layout::kSmallestScale;
        // The given scale is returned as it is, although 1178 x 0.75 is 883 and wider than the
        // work area.
        QTest::newRow("display below 100 %: never enlarged") << 0.75 << QSize(800, 600) << 0.75;
        QTest::newRow("no work area known") << 1.5 << QSize() << 1.5;
    }

    void fitsTheWorkArea() {
        QFETCH(qreal, display);
        QFETCH(QSize, workArea);
        QFETCH(qreal, expected);
        const QSize window(1178, 800);
        const double scale = layout::fittingScale(display, window, workArea);
        QVERIFY2(std::abs(scale - expected) < 1e-9, qPrintable(QString::number(scale)));
        // Left out are the rows where the display's scale is kept and those at the floor, where
        // the window may still be larger than the work area.
        if (scale < display && scale > layout::kSmallestScale) {
            // At 100 % and above the frame scales with the window; below, it stays at 100 %.
            const QSize frame = scale >= 1.0 ? window.grownBy(layout::kFrameAllowance) * scale
                                             : (window * scale).grownBy(layout::kFrameAllowance);
            QVERIFY(frame.width() <= workArea.width() && frame.height() <= workArea.height());
        }
    }

    // At start-up on a screen too small for the window even at 100 % (the offscreen one, 800 x 600)
    // its layout is shrunk to the floor, drawn at 1, and placed with its title bar at the work area's
    // top left.
    void opensAtTheScaleThatFits() {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QFont applicationFont = QApplication::font();
        LayoutWindow w;
        w.startUp(true);
        showInsideWorkArea(&w.window);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(qAbs(w.window.devicePixelRatioF() - 1.0) < 1e-3);
        QCOMPARE(w.window.size(),
                 QSize(qRound(1178 * layout::kSmallestScale), qRound(800 * layout::kSmallestScale)));
        // Compared through frameGeometry, which includes the title bar; the window's own position
        // would lie below it.
        QCOMPARE(w.window.frameGeometry().topLeft(), screen->availableGeometry().topLeft());
        QApplication::setFont(applicationFont);
    }

private:
    // Held as a pointer because it is created in initTestCase, and kept as a member so the copied
    // pictures last for all tests.
    std::unique_ptr<TempInstallRoot> m_pictures;
};

// Written out instead of QTEST_MAIN because display scaling has to be set up before the
// QApplication exists, and the style only after it. The result of qExec becomes the exit code, so
// failures reach the caller.
int main(int argc, char** argv) {
    layout::enableDisplayScaling();
    QApplication app(argc, argv);
    layout::useReadableStyle();
    TestDisplayScales test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display_scales.moc"
