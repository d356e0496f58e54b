#include "core/pictures/BootMenu.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

BootMenuPicture DrawBootMenu(const BootFont& font, const QStringList& titles, int selected, QRgb color)
{
    BootMenuPicture m;
    if (font.isNull() || titles.isEmpty())
        return m;
    const int step = font.height() * 2;
    int width = 1;
    for (const QString& t : titles)
        width = std::max(width, font.textWidth(t));
    // Glyphs may reach a little past their advance.
    const int margin = 4;
    m.text = QImage(width + margin, step * int(titles.size() - 1) + font.height(), QImage::Format_ARGB32_Premultiplied);
    m.text.fill(Qt::transparent);
    for (int i = 0; i < titles.size(); ++i)
        font.draw(&m.text, QPoint(0, i * step), titles[i], color);
    if (selected >= 0 && selected < titles.size())
        m.band = QRect(0, selected * step, font.textWidth(titles[selected]) + 2 * kBootMenuPadX,
                       font.height() + 2 * kBootMenuPadY);
    return m;
}

QRgb ShadeUnderBand(QRgb background)
{
    const auto shade = [](int v) { return v * kBootMenuShadeLevel / 256; };
    return qRgb(shade(qRed(background)), shade(qGreen(background)), shade(qBlue(background)));
}

QImage MenuPreviewPicture(const QImage& text, QPointF menuCorner, QPoint label, QSize screen, QSize preview,
                          QPoint origin)
{
    if (text.isNull() || screen.isEmpty() || preview.isEmpty())
        return text;
    if (screen == preview)
        return text;
    // Blocks of bx x by screen pixels shrink to px x py preview pixels.
    const int gx = std::gcd(screen.width(), preview.width());
    const int gy = std::gcd(screen.height(), preview.height());
    const int bx = screen.width() / gx, px = preview.width() / gx;
    const int by = screen.height() / gy, py = preview.height() / gy;
    const QPoint textAt(int(std::trunc(menuCorner.x())) + kBootMenuPadX, int(std::trunc(menuCorner.y())) + kBootMenuPadY);
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const QPoint blockAt(floorDiv(textAt.x(), bx), floorDiv(textAt.y(), by));
    const QPoint start(blockAt.x() * bx, blockAt.y() * by);
    const int blocksW = (textAt.x() - start.x() + text.width() + bx - 1) / bx;
    const int blocksH = (textAt.y() - start.y() + text.height() + by - 1) / by;
    QImage grid(blocksW * bx, blocksH * by, QImage::Format_ARGB32_Premultiplied);
    grid.fill(Qt::transparent);
    {
        QPainter p(&grid);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(textAt - start, text);
    }
    const QImage small = grid.scaled(blocksW * px, blocksH * py, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Where the shrunk picture's corner lands in client pixels, then moved
    // into the label's own corner.
    const QPoint at = origin + QPoint(blockAt.x() * px, blockAt.y() * py) - label;
    const int w = std::max(1, at.x() + small.width());
    const int h = std::max(1, at.y() + small.height());
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, small);
    return out;
}
