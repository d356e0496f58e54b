/*
 * Paints the sample kit's landscapes and item tags into images, from fixed coordinates and
 * colours. Each landscape starts on a black canvas and is built back to front, so a later layer
 * hides what lies behind it and the order of the drawing calls matters. The titled background is
 * painted over a finished plain one. The scatter of stars and clouds comes from a generator seeded
 * afresh inside the function that uses it, so no state passes from one call to the next.
 */
#include "tools/samplekit/KitPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace samplekit {

namespace {

// ridge() samples every 4 pixels, so the width must stay a multiple of 4 for its last sample to
// land on the right edge.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Sized in pixels, not points, so the text does not grow or shrink with the screen's resolution.
QFont heiFont(int pixelSize)
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A small deterministic generator, so the pictures are the same on every run.
class Lcg final {
public:
    explicit Lcg(quint32 seed)
        : m_state(seed)
    {
    }
    // Returns a value from 0 up to but not including 1. The state wraps modulo 2^32 by unsigned
    // arithmetic; the low 8 bits, the least random in such a generator, are dropped and the other
    // 24 are divided by 2^24.
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) / double(1u << 24);
    }

private:
    quint32 m_state;
};

// A mountain ridge across the picture: the sum of a few sine waves around
// baseY, closed down to the bottom edge.
QPainterPath ridge(double baseY, double amplitude, double phase, double roughness)
{
    QPainterPath path;
    path.moveTo(0, kHeight);
    for (int x = 0; x <= kWidth; x += 4) {
        const double t = x / double(kWidth);
        // Subtracting lifts the crest, as y grows downward. The height strays from baseY by at
        // most amplitude * (0.85 + roughness): for baseY 395, amplitude 70 and roughness 0.05 that
        // is 63, so y stays within 332 to 458.
        const double y = baseY - amplitude * (0.55 * std::sin(t * 5.1 + phase) + 0.30 * std::sin(t * 11.3 + phase * 2.1)
                                              + roughness * std::sin(t * 37.0 + phase * 3.7));
        path.lineTo(x, y);
    }
    path.lineTo(kWidth, kHeight);
    path.closeSubpath();
    return path;
}

QImage blankPicture()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::black);
    return img;
}

} // namespace

QImage drawBootBackground()
{
    QImage img = blankPicture();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Night sky, lighter toward the horizon.
    QLinearGradient sky(0, 0, 0, 430);
    sky.setColorAt(0.0, QColor(0x08, 0x16, 0x30));
    sky.setColorAt(0.55, QColor(0x12, 0x3F, 0x62));
    sky.setColorAt(1.0, QColor(0x2A, 0x7C, 0x8C));
    // The gradient ends at y 430; below that its last colour simply continues.
    p.fillRect(img.rect(), sky);

    // Stars, fewer and fainter toward the horizon.
    Lcg rng(20240607u);
    p.setPen(Qt::NoPen);
    // Each star takes four numbers in a fixed order. Adding, dropping or swapping a call to next()
    // changes all the stars after it.
    for (int i = 0; i < 260; ++i) {
        const double x = rng.next() * kWidth;
        // The power pulls values toward 0, the top of the sky: 0.5 becomes about 0.33, so y is 112
        // instead of 170.
        const double y = std::pow(rng.next(), 1.6) * 340;
        const double r = 0.4 + rng.next() * 1.1;
        // Runs from 90 to 254 at the top; at y 340 the factor is 0, which leaves 90.
        const int alpha = int(90 + 165 * (1.0 - y / 340.0) * rng.next());
        p.setBrush(QColor(255, 255, 255, alpha));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // Moon with a soft glow.
    QRadialGradient glow(QPointF(655, 105), 90);
    glow.setColorAt(0.0, QColor(255, 250, 225, 120));
    glow.setColorAt(1.0, QColor(255, 250, 225, 0));
    p.setBrush(glow);
    // The circle's radius equals the gradient's, where alpha reaches 0, so the glow has no visible
    // rim.
    p.drawEllipse(QPointF(655, 105), 90, 90);
    p.setBrush(QColor(0xFF, 0xF8, 0xE1));
    p.drawEllipse(QPointF(655, 105), 26, 26);

    // Three mountain ranges, darker toward the front.
    p.setBrush(QColor(0x1D, 0x55, 0x6B));
    p.drawPath(ridge(395, 70, 0.7, 0.05));
    p.setBrush(QColor(0x13, 0x3E, 0x52));
    p.drawPath(ridge(450, 55, 2.3, 0.07));
    p.setBrush(QColor(0x0A, 0x24, 0x33));
    p.drawPath(ridge(515, 35, 4.1, 0.10));

    // Lake with the moon's reflection.
    QLinearGradient lake(0, 540, 0, kHeight);
    lake.setColorAt(0.0, QColor(0x0C, 0x2F, 0x42));
    lake.setColorAt(1.0, QColor(0x05, 0x14, 0x1E));
    p.fillRect(QRectF(0, 540, kWidth, kHeight - 540), lake);
    // Stripes narrow and fade downward: the first is at y 548, 68 wide with alpha 110, the ninth
    // at y 596, 20 wide with alpha 30. A tenth would fall below the picture.
    for (int i = 0; i < 9; ++i) {
        const double y = 548 + i * 6;
        const double half = 34 - i * 3;
        p.setBrush(QColor(255, 248, 225, 110 - i * 10));
        p.drawRect(QRectF(655 - half, y, half * 2, 1.5));
    }
    p.end();
    return img;
}

QImage drawTitledBootBackground(const QString& title)
{
    QImage img = drawBootBackground();
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // 27 points at 96 dots per inch is 36 pixels; the editor's default title
    // position is (202, 42).
    p.setFont(heiFont(36));
    p.setPen(Qt::white);
    // The box reaches the right edge, 598 pixels wide. No wrap flag is set, so a long title is not
    // broken into a second line.
    p.drawText(QRectF(202, 42, kWidth - 202, 80), Qt::AlignLeft | Qt::AlignTop, title);
    p.end();
    return img;
}

QImage drawDesktop()
{
    QImage img = blankPicture();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0.0, QColor(0x3A, 0x8F, 0xD6));
    sky.setColorAt(1.0, QColor(0xCB, 0xE8, 0xF7));
    p.fillRect(img.rect(), sky);

    // Sun.
    QRadialGradient sun(QPointF(610, 130), 120);
    sun.setColorAt(0.0, QColor(255, 252, 220, 230));
    sun.setColorAt(0.25, QColor(255, 244, 190, 150));
    sun.setColorAt(1.0, QColor(255, 244, 190, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(610, 130), 120, 120);

    // Clouds: clusters of soft white ellipses.
    Lcg rng(777u);
    const QPointF clouds[] = {{150, 110}, {360, 70}, {470, 190}, {720, 240}};
    for (const QPointF& c : clouds) {
        for (int i = 0; i < 7; ++i) {
            // Offsets reach 55 pixels sideways and 11 up or down from the cloud's centre, which
            // keeps the clusters flat.
            const double dx = (rng.next() - 0.5) * 110;
            const double dy = (rng.next() - 0.5) * 22;
            const double rx = 30 + rng.next() * 30;
            // Half-transparent puffs add up where they overlap: one covers about 59 percent of the
            // sky, two about 83.
            p.setBrush(QColor(255, 255, 255, 150));
            p.drawEllipse(c + QPointF(dx, dy), rx, rx * 0.55);
        }
    }

    // Hills, the far ones hazy.
    p.setBrush(QColor(0x8C, 0xB9, 0xA8));
    p.drawPath(ridge(380, 60, 1.1, 0.03));
    p.setBrush(QColor(0x67, 0xB0, 0x6A));
    p.drawPath(ridge(440, 45, 3.0, 0.02));
    p.setBrush(QColor(0x46, 0x95, 0x50));
    p.drawPath(ridge(505, 38, 5.2, 0.02));
    QLinearGradient meadow(0, 540, 0, kHeight);
    meadow.setColorAt(0.0, QColor(0x3B, 0x85, 0x45));
    meadow.setColorAt(1.0, QColor(0x2C, 0x6B, 0x36));
    p.setBrush(meadow);
    // With roughness 0 the meadow's edge rolls gently between about y 553 and 577.
    p.drawPath(ridge(565, 14, 0.4, 0.0));
    p.end();
    return img;
}

// hue is in degrees, 0 to 359, as QColor::fromHsv expects; the outline and the badge's letter are
// derived from the same hue.
QImage drawItemPicture(const QString& name, int hue)
{
    const int w = 180;
    const int h = 40;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor light = QColor::fromHsv(hue, 110, 250);
    const QColor dark = QColor::fromHsv(hue, 200, 190);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0.0, light);
    fill.setColorAt(1.0, dark);
    p.setPen(QPen(dark.darker(130), 1.0));
    p.setBrush(fill);
    // The half-pixel inset centres the 1-pixel outline on the border pixels, so it is neither
    // blurred nor cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1.0, h - 1.0), 8, 8);

    // A round badge with the name's first character.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(21, h / 2.0), 14, 14);
    p.setPen(dark.darker(120));
    p.setFont(heiFont(15));
    // The text box spans x 7 to 35, the same as the badge, so the character is centred in it. An
    // empty name leaves the badge blank.
    p.drawText(QRectF(7, 0, 28, h), Qt::AlignCenter, name.left(1));

    p.setPen(Qt::white);
    p.setFont(heiFont(15));
    // Leaves 130 pixels, from 44 to 174; a name of six full-width characters at 15 pixels takes
    // about 90.
    p.drawText(QRectF(44, 0, w - 50, h), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.end();
    return img;
}

} // namespace samplekit
