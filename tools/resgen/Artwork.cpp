#include "tools/resgen/Artwork.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace resgen {

namespace {

// ---- palette ---------------------------------------------------------------

const QColor kBandTop(0x1B, 0x80, 0x8D);
const QColor kBandBottom(0x0C, 0x56, 0x63);
const QColor kFrame(0x09, 0x45, 0x50);
const QColor kSidePanel(246, 245, 241); // the group boxes' own colour
const QColor kDialogFooter(0xF1, 0xF5, 0xF5);

struct ButtonColours {
    QColor top;
    QColor bottom;
    QColor border;
};

struct ButtonStyle {
    ButtonColours normal;
    ButtonColours hover;
};

const ButtonStyle kTeal{{QColor(0x2A, 0x95, 0xA3), QColor(0x13, 0x70, 0x80), QColor(0x0E, 0x5E, 0x6B)},
                        {QColor(0x4F, 0xC0, 0xCD), QColor(0x24, 0x95, 0xA5), QColor(0x13, 0x70, 0x80)}};
const ButtonStyle kGreen{{QColor(0x3B, 0xAA, 0x5C), QColor(0x23, 0x88, 0x4A), QColor(0x1C, 0x6E, 0x3C)},
                         {QColor(0x66, 0xCC, 0x83), QColor(0x38, 0xA8, 0x62), QColor(0x23, 0x88, 0x4A)}};
const ButtonStyle kSlate{{QColor(0x7E, 0x8F, 0x9B), QColor(0x5C, 0x6D, 0x79), QColor(0x4B, 0x5A, 0x65)},
                         {QColor(0xA2, 0xB3, 0xBF), QColor(0x7B, 0x8C, 0x98), QColor(0x5C, 0x6D, 0x79)}};
const ButtonStyle kAmber{{QColor(0xF0, 0xA0, 0x40), QColor(0xD6, 0x7E, 0x26), QColor(0xB3, 0x66, 0x1C)},
                         {QColor(0xF9, 0xC1, 0x6E), QColor(0xEC, 0x9B, 0x45), QColor(0xD6, 0x7E, 0x26)}};

// ---- fonts -----------------------------------------------------------------

QFont hanziFont(qreal pixelSize)
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(qRound(pixelSize));
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont latinFont(qreal pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qRound(pixelSize));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// ---- encoders --------------------------------------------------------------

// Baseline JPEG from a three-channel picture (the boot loader's decoder reads
// nothing else), at a fixed quality so repeated runs give the same bytes.
QByteArray encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

QImage canvas(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780); // 96 dpi, fixed so every run writes the same header
    img.setDotsPerMeterY(3780);
    img.fill(fill);
    return img;
}

// ---- shared pieces ---------------------------------------------------------

// The title band's gradient, in coordinates of the band: row 0 is the band's
// top row. yOffset shifts it for a picture that starts lower in the band (the
// close button sits one row below the band's top).
QLinearGradient bandGradient(qreal yOffset)
{
    QLinearGradient g(0, -yOffset, 0, 33 - yOffset);
    g.setColorAt(0.0, kBandTop);
    g.setColorAt(1.0, kBandBottom);
    return g;
}

enum class Icon { None, ReturnArrow, Disk, Picture, LetterA, Puzzle };

// Draws an icon in white into the square `box`.
void drawIcon(QPainter& p, Icon icon, const QRectF& box)
{
    const qreal s = box.width();
    const QColor white(Qt::white);
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(white, qMax<qreal>(1.5, s / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::ReturnArrow: {
        // A counter-clockwise arc ending in an arrow head: "go back".
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF arc(s * 0.18, s * 0.18, s * 0.66, s * 0.66);
        p.drawArc(arc, 100 * 16, -280 * 16);
        const QPointF tip(s * 0.42, s * 0.18);
        QPainterPath head;
        head.moveTo(tip + QPointF(s * 0.20, -s * 0.16));
        head.lineTo(tip);
        head.lineTo(tip + QPointF(s * 0.20, s * 0.16));
        p.drawPath(head);
        break;
    }
    case Icon::Disk: {
        // A floppy disk: body with a cut corner, metal shutter, label.
        QPainterPath body;
        body.moveTo(s * 0.12, s * 0.12);
        body.lineTo(s * 0.72, s * 0.12);
        body.lineTo(s * 0.88, s * 0.28);
        body.lineTo(s * 0.88, s * 0.88);
        body.lineTo(s * 0.12, s * 0.88);
        body.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawPath(body);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.38, s * 0.24));
        p.setBrush(QColor(255, 255, 255, 255));
        p.drawRect(QRectF(s * 0.52, s * 0.15, s * 0.09, s * 0.17));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRect(QRectF(s * 0.24, s * 0.52, s * 0.52, s * 0.30));
        break;
    }
    case Icon::Picture: {
        // A framed landscape: outline, mountain and sun.
        QPen thin = pen;
        thin.setWidthF(qMax<qreal>(1.2, s / 12.0));
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.16, s * 0.84, s * 0.68), s * 0.08, s * 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        QPainterPath hills;
        hills.moveTo(s * 0.14, s * 0.78);
        hills.lineTo(s * 0.38, s * 0.46);
        hills.lineTo(s * 0.54, s * 0.64);
        hills.lineTo(s * 0.66, s * 0.52);
        hills.lineTo(s * 0.86, s * 0.78);
        hills.closeSubpath();
        p.drawPath(hills);
        p.drawEllipse(QPointF(s * 0.70, s * 0.32), s * 0.08, s * 0.08);
        break;
    }
    case Icon::LetterA: {
        // A bold capital A over a baseline stroke: the usual "font" sign.
        p.setFont(latinFont(s * 0.82, true));
        p.setPen(white);
        p.drawText(QRectF(0, -s * 0.08, s, s * 0.9), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawRect(QRectF(s * 0.10, s * 0.84, s * 0.80, qMax<qreal>(1.5, s * 0.10)));
        break;
    }
    case Icon::Puzzle: {
        // A puzzle piece with a plus: "add a component".
        QPainterPath piece;
        piece.addRoundedRect(QRectF(s * 0.04, s * 0.28, s * 0.66, s * 0.68), s * 0.06, s * 0.06);
        piece.addEllipse(QPointF(s * 0.37, s * 0.20), s * 0.15, s * 0.15);
        piece.addEllipse(QPointF(s * 0.78, s * 0.62), s * 0.15, s * 0.15);
        piece.setFillRule(Qt::WindingFill);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawPath(piece.simplified());
        p.setBrush(QColor(0xC8, 0x6E, 0x1E));
        const qreal c = s * 0.37;
        const qreal m = s * 0.62;
        const qreal arm = s * 0.21;
        const qreal w = qMax<qreal>(2.0, s * 0.13);
        p.drawRect(QRectF(c - arm, m - w / 2, arm * 2, w));
        p.drawRect(QRectF(c - w / 2, m - arm, w, arm * 2));
        break;
    }
    }
    p.restore();
}

// A rounded, slightly glossy picture button with an optional icon before its
// caption; `back` is the colour of what surrounds the button in the window.
QImage drawButton(int w, int h, const ButtonColours& c, const QColor& back, Icon icon, const QString& text)
{
    QImage img = canvas(w, h, back);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QRectF body(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = h >= 26 ? 4.0 : 3.5;
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0.0, c.top);
    fill.setColorAt(1.0, c.bottom);
    p.setPen(QPen(c.border, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(body, radius, radius);

    // Gloss on the upper half.
    QLinearGradient gloss(0, 1, 0, h / 2.0);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3.0, h / 2.0 - 1.0), radius - 1, radius - 1);

    const QFont font = hanziFont(h >= 26 ? 14 : 13);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const qreal textWidth = fm.horizontalAdvance(text);
    const qreal iconSize = icon == Icon::None ? 0.0 : (h >= 26 ? 16.0 : 14.0);
    const qreal gap = icon == Icon::None ? 0.0 : 5.0;
    const qreal total = iconSize + gap + textWidth;
    const qreal left = std::floor((w - total) / 2.0);

    if (icon != Icon::None)
        drawIcon(p, icon, QRectF(left, std::floor((h - iconSize) / 2.0), iconSize, iconSize));

    // A faint shadow under the caption keeps it readable on the light hover colours.
    const QRectF textBox(left + iconSize + gap, 0, textWidth + 2, h);
    p.setPen(QColor(0, 0, 0, 60));
    p.drawText(textBox.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.end();
    return img;
}

// The close picture: the title band's colour (normal) or a red square
// (pointed at), with a white cross.
QImage drawClose(bool hover)
{
    const int w = 30;
    const int h = 20;
    QImage img = canvas(w, h, kBandTop);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRect(0, 0, w, h), bandGradient(1));
    if (hover) {
        QLinearGradient red(0, 0, 0, h);
        red.setColorAt(0.0, QColor(0xE8, 0x5C, 0x4E));
        red.setColorAt(1.0, QColor(0xC2, 0x3B, 0x2F));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
    }
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(w / 2.0, h / 2.0);
    const qreal a = 5.0;
    p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
    p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    p.end();
    return img;
}

// The program icon, designed on a 256 grid and drawn at the requested size:
// a boot screen with its menu above a USB stick.
QImage drawAppIcon(int size)
{
    QImage img = canvas(size, size, Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 256.0, size / 256.0);

    // Rounded tile.
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0.0, QColor(0x2A, 0x9D, 0xAB));
    tile.setColorAt(1.0, QColor(0x0B, 0x4F, 0x5C));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    // Screen with a dark boot background.
    p.setBrush(QColor(0xF4, 0xF7, 0xF7));
    p.drawRoundedRect(QRectF(36, 38, 184, 136), 14, 14);
    QLinearGradient night(0, 50, 0, 162);
    night.setColorAt(0.0, QColor(0x12, 0x2B, 0x4A));
    night.setColorAt(1.0, QColor(0x1D, 0x6E, 0x7A));
    p.setBrush(night);
    p.drawRect(QRectF(48, 50, 160, 112));

    // Menu lines, the second one highlighted.
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(64, 66, 96, 10));
    p.setBrush(QColor(0xF0, 0xA0, 0x40));
    p.drawRect(QRectF(58, 86, 140, 18));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(QRectF(64, 90, 110, 10));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRect(QRectF(64, 114, 84, 10));
    // Timeout bar.
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawRect(QRectF(64, 138, 128, 8));
    p.setBrush(QColor(0x8F, 0xE3, 0xEC));
    p.drawRect(QRectF(64, 138, 80, 8));

    // USB stick: orange body and a silver plug.
    QLinearGradient body(0, 186, 0, 230);
    body.setColorAt(0.0, QColor(0xF6, 0xB0, 0x52));
    body.setColorAt(1.0, QColor(0xD3, 0x78, 0x22));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(52, 186, 128, 44), 10, 10);
    QLinearGradient metal(0, 194, 0, 222);
    metal.setColorAt(0.0, QColor(0xF2, 0xF2, 0xF2));
    metal.setColorAt(1.0, QColor(0xB0, 0xB6, 0xBA));
    p.setBrush(metal);
    p.drawRect(QRectF(178, 194, 40, 28));
    p.setBrush(QColor(0x5A, 0x64, 0x6A));
    p.drawRect(QRectF(190, 201, 8, 6));
    p.drawRect(QRectF(204, 201, 8, 6));
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(64, 194, 60, 8), 4, 4);
    p.end();
    return img;
}

// The window chrome: title band, frame, white area behind the preview,
// dividing line and the light side panel.
QImage drawChrome()
{
    const int w = 946;
    const int h = 638;
    QImage img = canvas(w, h, kSidePanel);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The picture sits at client (1, 1); the preview at client (6, 34), that
    // is at (5, 33) here, and the control shows only 944 of the 946 columns.
    const int band = 33;
    p.fillRect(QRect(0, 0, w, band), bandGradient(0));
    p.fillRect(QRect(0, band - 1, w, 1), kFrame);
    p.fillRect(QRect(0, 1, w, 1), QColor(255, 255, 255, 40));

    p.fillRect(QRect(2, band, 806, h - band - 2), Qt::white);
    p.fillRect(QRect(808, band, 2, h - band - 2), kBandBottom);
    p.fillRect(QRect(810, band, 132, h - band - 2), kSidePanel);
    // A soft shadow under the band on the side panel.
    QLinearGradient shade(0, band, 0, band + 8);
    shade.setColorAt(0.0, QColor(0, 0, 0, 30));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(QRect(810, band, 132, 8), shade);

    // Frame: two pixels on every side; on the right it covers the two
    // columns the control cuts off and the two before them, so it shows.
    p.fillRect(QRect(0, 0, w, 1), kFrame);
    p.fillRect(QRect(0, 0, 2, h), kFrame);
    p.fillRect(QRect(w - 4, 0, 4, h), kFrame);
    p.fillRect(QRect(0, h - 2, w, 2), kFrame);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Window title at the right of the band, left of the close button.
    p.setFont(hanziFont(13));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(700, 0, 200, band - 1), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("自定义背景图片"));

    // Foot of the side panel: the icon and the program's name.
    const QImage icon = drawAppIcon(32);
    p.drawImage(QPointF(859, 566), icon);
    p.setFont(latinFont(11, true));
    p.setPen(QColor(0x6F, 0x84, 0x88));
    p.drawText(QRectF(810, 600, 132, 16), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Kestovan"));
    p.setFont(hanziFont(11));
    p.drawText(QRectF(810, 615, 132, 16), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("启动主题编辑"));
    p.end();
    return img;
}

// The timeout bar: a glossy light-teal strip with a dark edge.
QImage drawBar()
{
    const int w = 100;
    const int h = 10;
    QImage img = canvas(w, h, QColor(0x16, 0x70, 0x7E));
    QPainter p(&img);
    QLinearGradient g(0, 1, 0, h - 1);
    g.setColorAt(0.0, QColor(0xE6, 0xFA, 0xFC));
    g.setColorAt(0.45, QColor(0x8F, 0xE0, 0xEA));
    g.setColorAt(1.0, QColor(0x2C, 0xA0, 0xB0));
    p.fillRect(QRect(1, 1, w - 2, h - 2), g);
    p.end();
    return img;
}

// Item dialog title bar: the band's gradient, the frame and the caption.
QImage drawDialogTop()
{
    const int w = 480;
    const int h = 30;
    QImage img = canvas(w, h, kBandTop);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, w, h), bandGradient(0));
    p.fillRect(QRect(0, 0, w, 1), kFrame);
    p.fillRect(QRect(0, 0, 1, h), kFrame);
    p.fillRect(QRect(w - 1, 0, 1, h), kFrame);
    p.fillRect(QRect(1, 1, w - 2, 1), QColor(255, 255, 255, 40));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawImage(QPointF(8, 7), drawAppIcon(16));
    p.setFont(hanziFont(14));
    p.setPen(Qt::white);
    p.drawText(QRectF(30, 0, 200, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("取消赞助"));
    p.end();
    return img;
}

// One row of the dialog's middle: white between the two frame lines.
QImage drawDialogCenter()
{
    QImage img = canvas(480, 1, Qt::white);
    img.setPixelColor(0, 0, kFrame);
    img.setPixelColor(479, 0, kFrame);
    return img;
}

// Dialog foot: light area with a separator, framed on three sides.
QImage drawDialogBottom()
{
    const int w = 480;
    const int h = 40;
    QImage img = canvas(w, h, kDialogFooter);
    QPainter p(&img);
    p.fillRect(QRect(1, 0, w - 2, 1), QColor(0xD3, 0xDD, 0xDF));
    p.fillRect(QRect(0, 0, 1, h), kFrame);
    p.fillRect(QRect(w - 1, 0, 1, h), kFrame);
    p.fillRect(QRect(0, h - 1, w, 1), kFrame);
    p.end();
    return img;
}

} // namespace

platform::Result<QList<Resource>> drawArtwork()
{
    struct Job {
        QString name;
        bool png;
        std::function<QImage()> draw;
    };
    const auto button = [](int w, int h, const ButtonStyle& s, bool hover, const QColor& back, Icon icon,
                           const char* text) {
        return [=] { return drawButton(w, h, hover ? s.hover : s.normal, back, icon, QString::fromUtf8(text)); };
    };
    const QColor panel = kSidePanel;
    const QColor footer = kDialogFooter;

    QList<Job> jobs{
        {QStringLiteral("chrome"), false, drawChrome},
        {QStringLiteral("close21"), false, [] { return drawClose(false); }},
        {QStringLiteral("close22"), false, [] { return drawClose(true); }},
        {QStringLiteral("btn101"), false, button(101, 28, kSlate, false, panel, Icon::ReturnArrow, "恢复默认")},
        {QStringLiteral("btn102"), false, button(101, 28, kSlate, true, panel, Icon::ReturnArrow, "恢复默认")},
        {QStringLiteral("save1"), false, button(101, 28, kGreen, false, panel, Icon::Disk, "保存设置")},
        {QStringLiteral("save2"), false, button(101, 28, kGreen, true, panel, Icon::Disk, "保存设置")},
        {QStringLiteral("sp1"), false, button(88, 24, kTeal, false, panel, Icon::Picture, "选择图片")},
        {QStringLiteral("sp2"), false, button(88, 24, kTeal, true, panel, Icon::Picture, "选择图片")},
        {QStringLiteral("btn61"), false, button(88, 24, kTeal, false, panel, Icon::LetterA, "标题字体")},
        {QStringLiteral("btn62"), false, button(88, 24, kTeal, true, panel, Icon::LetterA, "标题字体")},
        {QStringLiteral("btn71"), false, button(88, 24, kTeal, false, panel, Icon::LetterA, "菜单字体")},
        {QStringLiteral("btn72"), false, button(88, 24, kTeal, true, panel, Icon::LetterA, "菜单字体")},
        {QStringLiteral("dok1"), false, button(68, 24, kTeal, false, panel, Icon::None, "预览")},
        {QStringLiteral("dok2"), false, button(68, 24, kTeal, true, panel, Icon::None, "预览")},
        {QStringLiteral("tip11"), false, button(120, 22, kGreen, false, footer, Icon::None, "继续支持我们")},
        {QStringLiteral("tip12"), false, button(120, 22, kGreen, true, footer, Icon::None, "继续支持我们")},
        {QStringLiteral("tip21"), false, button(130, 22, kSlate, false, footer, Icon::None, "我要狠心取消")},
        {QStringLiteral("tip22"), false, button(130, 22, kSlate, true, footer, Icon::None, "我要狠心取消")},
        {QStringLiteral("addon1"), false, button(101, 28, kAmber, false, panel, Icon::Puzzle, "附加组件")},
        {QStringLiteral("addon2"), false, button(101, 28, kAmber, true, panel, Icon::Puzzle, "附加组件")},
        {QStringLiteral("bar"), false, drawBar},
        {QStringLiteral("seltop"), true, drawDialogTop},
        {QStringLiteral("selcenter"), true, drawDialogCenter},
        {QStringLiteral("selbottom"), true, drawDialogBottom},
    };
    for (int size : {16, 32, 48, 64, 128, 256})
        jobs.append({QStringLiteral("icon%1").arg(size), true, [size] { return drawAppIcon(size); }});

    QList<Resource> out;
    for (const Job& job : jobs) {
        const QImage img = job.draw();
        const QByteArray bytes = job.png ? encodePng(img) : encodeJpeg(img);
        if (bytes.isEmpty())
            return platform::fail(QStringLiteral("could not encode the picture \"%1\"").arg(job.name));
        out.append({job.name, job.name + (job.png ? QStringLiteral(".png") : QStringLiteral(".jpg")), bytes});
    }
    return out;
}

} // namespace resgen
