// Draws every picture the program loads from its "Parameter" folder: flat icons in one palette,
// the application icon and the HMI series pictures of the device cards. Each picture is drawn at the
// size the window shows it at on a 100 % display ("name.png") and at twice and three times that
// ("name@2x.png", "name@3x.png"), so that every display scale up to 300 % finds one at least as large
// as it draws.
// Usage: make_artwork OUTPUT_DIR   (writes OUTPUT_DIR/*.png, image.ico and "HMI pic/*.png")

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The palette shared by every picture.
const QColor kBlue(31, 111, 235);
const QColor kNavy(29, 43, 79);
const QColor kGreen(34, 163, 90);
const QColor kRed(229, 72, 77);
const QColor kAmber(242, 179, 61);
const QColor kAmberDark(214, 146, 34);
const QColor kGrey(154, 164, 181);
const QColor kPale(234, 240, 250);
const QColor kWhite(255, 255, 255);
const QColor kScreen(44, 62, 99);
const QColor kScreenGlow(67, 141, 245);

// Every icon is drawn on a 64 x 64 design grid and rendered at the requested size.
using Drawing = std::function<void(QPainter&)>;

QImage render(int width, int height, double designWidth, double designHeight, const Drawing& draw) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(width / designWidth, height / designHeight);
    draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QPen strokePen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void fillRounded(QPainter& p, const QRectF& rect, double radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, radius, radius);
}

void arrowHead(QPainter& p, QPointF tip, double angleDegrees, double size, const QColor& color) {
    // A filled triangle pointing along angleDegrees (0 = right, 90 = down).
    const double a = angleDegrees * M_PI / 180.0;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip - dir * size + normal * size * 0.75);
    path.lineTo(tip - dir * size - normal * size * 0.75);
    path.closeSubpath();
    p.setPen(strokePen(color, 1.5));
    p.setBrush(color);
    p.drawPath(path);
}

// ------------------------------------------------------------------ toolbar and chooser icons

// The toolbar sits on a bright blue gradient: its pictures are round white badges with the glyph
// inside, like the tunnel state badges (green or grey with a white glyph).
Drawing badge(const Drawing& glyph) {
    return [glyph](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawEllipse(QRectF(2, 2, 60, 60));
        p.save();
        p.translate(32, 32);
        p.scale(0.62, 0.62);
        p.translate(-32, -32);
        glyph(p);
        p.restore();
    };
}

void drawCards(QPainter& p) {
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            fillRounded(p, QRectF(8 + col * 26, 8 + row * 26, 22, 22), 5, kBlue);
    fillRounded(p, QRectF(12, 22, 14, 4), 2, kWhite);
    fillRounded(p, QRectF(38, 22, 14, 4), 2, kWhite);
    fillRounded(p, QRectF(12, 48, 14, 4), 2, kWhite);
    fillRounded(p, QRectF(38, 48, 14, 4), 2, kWhite);
}

void drawList(QPainter& p) {
    for (int row = 0; row < 3; ++row) {
        const double y = 13 + row * 16;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(12, y + 3), 5, 5);
        fillRounded(p, QRectF(22, y - 1, 34, 8), 4, kBlue);
    }
}

void drawSignOut(QPainter& p) {
    // A power symbol: an open ring with a bar through the gap.
    p.setPen(strokePen(kRed, 7));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12, 14, 40, 40), 55 * 16, -290 * 16);
    p.drawLine(QPointF(32, 8), QPointF(32, 32));
}

void drawRefresh(QPainter& p) {
    p.setPen(strokePen(kBlue, 7));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12, 12, 40, 40), 60 * 16, 250 * 16);
    // The arrow continues the arc clockwise at its open end, near the top right.
    arrowHead(p, QPointF(52, 22), 30, 13, kBlue);
}

void drawLinkPair(QPainter& p, const QColor& color, bool broken) {
    p.save();
    p.translate(32, 32);
    p.rotate(-45);
    p.setPen(strokePen(color, 6));
    p.setBrush(Qt::NoBrush);
    if (broken) {
        p.drawRoundedRect(QRectF(-25, -8, 20, 16), 8, 8);
        p.drawRoundedRect(QRectF(5, -8, 20, 16), 8, 8);
    } else {
        p.drawRoundedRect(QRectF(-22, -8, 24, 16), 8, 8);
        p.drawRoundedRect(QRectF(-2, -8, 24, 16), 8, 8);
    }
    p.restore();
}

void drawConnected(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    drawLinkPair(p, kWhite, false);
}

void drawUnconnected(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    drawLinkPair(p, kWhite, true);
    // The break between the two links.
    p.setPen(strokePen(kRed, 5));
    p.drawLine(QPointF(24, 24), QPointF(40, 40));
}

void drawFolder(QPainter& p) {
    QPainterPath back;
    back.moveTo(6, 16);
    back.quadTo(6, 12, 10, 12);
    back.lineTo(24, 12);
    back.lineTo(29, 18);
    back.lineTo(54, 18);
    back.quadTo(58, 18, 58, 22);
    back.lineTo(58, 50);
    back.quadTo(58, 54, 54, 54);
    back.lineTo(10, 54);
    back.quadTo(6, 54, 6, 50);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAmberDark);
    p.drawPath(back);
    fillRounded(p, QRectF(6, 25, 52, 29), 4, kAmber);
}

void drawVnc(QPainter& p) {
    fillRounded(p, QRectF(4, 8, 56, 38), 5, kNavy);
    fillRounded(p, QRectF(9, 13, 46, 28), 2, kScreenGlow);
    fillRounded(p, QRectF(26, 46, 12, 7), 1, kNavy);
    fillRounded(p, QRectF(17, 52, 30, 5), 2.5, kNavy);
    // A pointer on the remote screen.
    QPainterPath cursor;
    cursor.moveTo(27, 17);
    cursor.lineTo(27, 36);
    cursor.lineTo(32, 31);
    cursor.lineTo(36, 39);
    cursor.lineTo(39, 37.5);
    cursor.lineTo(35, 30);
    cursor.lineTo(41, 29);
    cursor.closeSubpath();
    p.setPen(strokePen(kNavy, 1.5));
    p.setBrush(kWhite);
    p.drawPath(cursor);
}

void drawEye(QPainter& p, bool crossed) {
    QPainterPath eye;
    eye.moveTo(4, 32);
    eye.quadTo(32, 4, 60, 32);
    eye.quadTo(32, 60, 4, 32);
    p.setPen(strokePen(kNavy, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(QPointF(32, 32), 9, 9);
    if (crossed) {
        // A light gap under the bar keeps it readable at small sizes.
        p.setPen(strokePen(kWhite, 11));
        p.drawLine(QPointF(12, 52), QPointF(52, 12));
        p.setPen(strokePen(kNavy, 5));
        p.drawLine(QPointF(12, 52), QPointF(52, 12));
    }
}

void drawTray(QPainter& p, const QColor& color) {
    QPainterPath tray;
    tray.moveTo(8, 40);
    tray.lineTo(8, 54);
    tray.lineTo(56, 54);
    tray.lineTo(56, 40);
    p.setPen(strokePen(color, 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tray);
}

void drawUpload(QPainter& p) {
    drawTray(p, kNavy);
    p.setPen(strokePen(kBlue, 7));
    p.drawLine(QPointF(32, 44), QPointF(32, 18));
    arrowHead(p, QPointF(32, 6), -90, 14, kBlue);
}

void drawDownload(QPainter& p) {
    drawTray(p, kNavy);
    p.setPen(strokePen(kBlue, 7));
    p.drawLine(QPointF(32, 6), QPointF(32, 32));
    arrowHead(p, QPointF(32, 46), 90, 14, kBlue);
}

void drawThrough(QPainter& p) {
    p.setPen(strokePen(kBlue, 6));
    p.drawLine(QPointF(8, 22), QPointF(46, 22));
    arrowHead(p, QPointF(58, 22), 0, 12, kBlue);
    p.setPen(strokePen(kNavy, 6));
    p.drawLine(QPointF(18, 44), QPointF(56, 44));
    arrowHead(p, QPointF(6, 44), 180, 12, kNavy);
}

void drawAppIcon(QPainter& p) {
    fillRounded(p, QRectF(2, 2, 60, 60), 13, kBlue);
    // An HMI panel ...
    fillRounded(p, QRectF(11, 14, 42, 30), 4, kWhite);
    fillRounded(p, QRectF(15, 18, 34, 22), 2, kScreen);
    fillRounded(p, QRectF(26, 44, 12, 5), 1, kWhite);
    fillRounded(p, QRectF(20, 48, 24, 4), 2, kWhite);
    // ... reached through a tunnel that is up.
    p.setPen(strokePen(kScreenGlow, 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(21, 23, 22, 22), 30 * 16, 120 * 16);
    p.drawArc(QRectF(26, 28, 12, 12), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(32, 36), 3, 3);
}

// ------------------------------------------------------------------ HMI series pictures

// The pictures are drawn on a 192 x 138 grid, the size a card shows them at.
struct Panel {
    QRectF body;      // the bezel
    QRectF screen;    // the display inside it
    int keys = 0;     // physical function keys in a column right of the screen
    bool box = false; // a box unit with status LEDs instead of a display
};

void drawScreenContent(QPainter& p, const QRectF& screen) {
    fillRounded(p, screen, 3, kScreen);
    p.save();
    p.setClipRect(screen);
    // A simple process mimic: a header bar, two gauges and a trend line.
    const double w = screen.width();
    const double h = screen.height();
    fillRounded(p, QRectF(screen.left(), screen.top(), w, h * 0.16), 0, kScreenGlow);
    p.setPen(Qt::NoPen);
    p.setBrush(kPale);
    const double r = std::min(w, h) * 0.16;
    p.drawEllipse(QPointF(screen.left() + w * 0.22, screen.top() + h * 0.45), r, r);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(screen.left() + w * 0.22, screen.top() + h * 0.45), r * 0.45, r * 0.45);
    p.setPen(strokePen(kAmber, std::max(2.0, h * 0.04)));
    QPainterPath trend;
    trend.moveTo(screen.left() + w * 0.45, screen.top() + h * 0.72);
    trend.lineTo(screen.left() + w * 0.58, screen.top() + h * 0.48);
    trend.lineTo(screen.left() + w * 0.70, screen.top() + h * 0.60);
    trend.lineTo(screen.left() + w * 0.88, screen.top() + h * 0.32);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trend);
    fillRounded(p, QRectF(screen.left() + w * 0.08, screen.top() + h * 0.80, w * 0.28, h * 0.1), 2, kGreen);
    fillRounded(p, QRectF(screen.left() + w * 0.40, screen.top() + h * 0.80, w * 0.28, h * 0.1), 2, kRed);
    p.restore();
}

void drawSeriesLabel(QPainter& p, const QRectF& area, const QString& series, const QColor& color) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(std::min(area.height(), 19.0)));
    p.setFont(font);
    p.setPen(color);
    p.drawText(area, Qt::AlignCenter, series);
}

Drawing seriesPicture(const QString& series, const Panel& panel) {
    return [series, panel](QPainter& p) {
        // A soft floor shadow under the device.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(29, 43, 79, 40));
        p.drawEllipse(QRectF(panel.body.left() + 8, panel.body.bottom() - 3, panel.body.width() - 16, 9));
        fillRounded(p, panel.body, 8, kNavy);
        if (panel.box) {
            // A box unit: a front plate, status LEDs and Ethernet ports.
            fillRounded(p, panel.screen, 4, kGrey);
            const QColor leds[] = {kGreen, kGreen, kAmber, kRed};
            for (int i = 0; i < 4; ++i) {
                p.setPen(Qt::NoPen);
                p.setBrush(leds[i]);
                p.drawEllipse(QPointF(panel.screen.left() + 16 + i * 14, panel.screen.top() + 14), 4, 4);
            }
            for (int i = 0; i < 2; ++i)
                fillRounded(p, QRectF(panel.screen.left() + 12 + i * 30, panel.screen.bottom() - 26, 22, 16),
                            2, kNavy);
        } else {
            drawScreenContent(p, panel.screen);
        }
        for (int i = 0; i < panel.keys; ++i) {
            const double spacing = panel.screen.height() / panel.keys;
            fillRounded(p,
                        QRectF(panel.screen.right() + 7, panel.screen.top() + i * spacing + 3,
                               panel.body.right() - panel.screen.right() - 14, spacing - 6),
                        3, kGrey);
        }
        // The series name on the bezel, below the screen.
        const QRectF label(panel.body.left(), panel.screen.bottom() + 1, panel.body.width(),
                           panel.body.bottom() - panel.screen.bottom() - 2);
        drawSeriesLabel(p, label, series, kPale);
    };
}

// ------------------------------------------------------------------ output

bool savePng(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A Windows icon file holding PNG-compressed images of several sizes.
bool saveIco(const std::vector<QImage>& images, const QString& path) {
    std::vector<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pngs.push_back(data);
    }
    QByteArray out;
    const auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    u16(0);
    u16(1); // icon
    u16(static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.append(static_cast<char>(images[i].width() >= 256 ? 0 : images[i].width()));
        out.append(static_cast<char>(images[i].height() >= 256 ? 0 : images[i].height()));
        out.append('\0'); // no palette
        out.append('\0');
        u16(1);  // planes
        u16(32); // bits per pixel
        u32(static_cast<quint32>(pngs[i].size()));
        u32(offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Qt's names for a picture's larger drawings: "name.png", "name@2x.png", "name@3x.png".
constexpr int kLargestScale = 3;

QString scaledName(const QString& name, int scale) {
    return scale == 1 ? name + QStringLiteral(".png") : QStringLiteral("%1@%2x.png").arg(name).arg(scale);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("HMI pic"))) {
        std::fprintf(stderr, "make_artwork: cannot create %s\n", argv[1]);
        return 1;
    }

    // The side each icon is shown at on a 100 % display: the toolbar's and the choosers' icon size,
    // the password field's action (Qt's small icon size there) and the list's action cells.
    struct Icon {
        const char* name;
        int side;
        Drawing draw;
    };
    const Icon icons[] = {
        {"picture", 30, badge(drawCards)},
        {"list", 30, badge(drawList)},
        {"signout", 30, badge(drawSignOut)},
        {"refresh", 30, badge(drawRefresh)},
        {"connect", 30, drawConnected},
        {"unconnect", 30, drawUnconnected},
        {"file", 30, drawFolder},
        {"vnc", 30, badge(drawVnc)},
        {"password_show", 16,
         [](QPainter& p) {
             drawEye(p, false);
         }},
        {"password_hide", 16,
         [](QPainter& p) {
             drawEye(p, true);
         }},
        {"up", 32, drawUpload},
        {"down", 32, drawDownload},
        {"through", 32, drawThrough},
    };
    bool ok = true;
    for (const Icon& icon : icons) {
        for (int scale = 1; scale <= kLargestScale; ++scale) {
            const int side = icon.side * scale;
            ok &= savePng(render(side, side, 64, 64, icon.draw),
                          out.filePath(scaledName(QString::fromLatin1(icon.name), scale)));
        }
    }

    // The sizes Windows picks from for the title bar, the task bar, Explorer and the installer at
    // every display scale.
    std::vector<QImage> appIcon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256})
        appIcon.push_back(render(size, size, 64, 64, drawAppIcon));
    ok &= saveIco(appIcon, out.filePath(QStringLiteral("image.ico")));

    // One silhouette per series, so that the cards tell them apart at a glance.
    struct Series {
        const char* name;
        Panel panel;
    };
    const Series series[] = {
        // the general panel, 4:3
        {"X", {QRectF(36, 10, 120, 118), QRectF(46, 20, 100, 78)}},
        // wide 16:9 panel
        {"XA", {QRectF(12, 22, 168, 104), QRectF(22, 32, 148, 72)}},
        // panel with a column of function keys
        {"XB", {QRectF(22, 16, 148, 110), QRectF(32, 26, 104, 76), 4}},
        // compact panel
        {"XC", {QRectF(52, 30, 88, 96), QRectF(61, 39, 70, 54)}},
        // large panel, thin bezel
        {"XD", {QRectF(8, 6, 176, 124), QRectF(14, 12, 164, 98)}},
        // box unit without a display
        {"Y", {QRectF(46, 20, 100, 106), QRectF(54, 28, 84, 74), 0, true}},
    };
    for (const Series& s : series) {
        for (int scale = 1; scale <= kLargestScale; ++scale)
            ok &= savePng(
                render(192 * scale, 138 * scale, 192, 138,
                       seriesPicture(QString::fromLatin1(s.name), s.panel)),
                out.filePath(scaledName(QStringLiteral("HMI pic/") + QString::fromLatin1(s.name), scale)));
    }
    return ok ? 0 : 1;
}
