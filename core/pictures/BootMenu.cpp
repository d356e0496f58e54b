/*
 * Computes the boot menu's layout in boot screen pixels, draws its text, band and marks into
 * separate pictures, and shrinks such pictures to the preview. drawBootMenu first finds how many
 * entries fit, then scrolls to the selected one, and after that cuts and draws the titles of that
 * range. Its pictures can then pass through shrinkToPreview, which menuPreviewPicture also uses
 * for the text. The functions share no state; they agree through the padding constants and the
 * step of two font heights.
 */
#include "core/pictures/BootMenu.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

// With a 600 pixel screen, the menu at 132 and a 16 pixel font, 600 - 132 - 26 leaves 442 below
// the first band; 442 / 32 + 1 gives 14 entries. The last band ends at 574, and one more would end
// at 606. The outer max also turns a count of 0 into 1, so callers handle an empty menu
// themselves.
int bootMenuShownEntries(int count, int screenHeight, int menuY, int fontHeight)
{
    const int step = std::max(1, fontHeight * 2);
    const int below = std::max(0, screenHeight - menuY - (fontHeight + 2 * kBootMenuPadY));
    return std::max(1, std::min(count, below / step + 1));
}

int bootMenuShownEntries(int count, int screenHeight, QPoint corner, int fontHeight, int bandsWidth, const QRect& bar)
{
    const int shown = bootMenuShownEntries(count, screenHeight, corner.y(), fontHeight);
    const int bandHeight = fontHeight + 2 * kBootMenuPadY;
    const bool belowFirst = bar.top() >= corner.y() + bandHeight;
    const bool acrossColumns = bar.left() < corner.x() + bandsWidth && bar.left() + bar.width() > corner.x();
    if (bar.isEmpty() || !belowFirst || !acrossColumns)
        return shown;
    const int step = std::max(1, fontHeight * 2);
    // belowFirst keeps the numerator from going negative. With the corner at 132, a 16 pixel font
    // and the bar's top at 400, 242 / 32 + 1 gives 8 entries, the last band ending at 382.
    return std::max(1, std::min(shown, (bar.top() - corner.y() - bandHeight) / step + 1));
}

int bootMenuBandsWidth(const BootFont& font, const QStringList& titles, int room)
{
    int width = 0;
    for (const QString& t : titles)
        width = std::max(width, font.textWidth(bootMenuCutTitle(font, t, room)));
    return titles.isEmpty() ? 0 : width + 2 * kBootMenuPadX;
}

QRect bootScreenBar(QPoint at, QSize size, QSize screen)
{
    // The size is cut to the screen before the position is tested, so a bar higher than the screen
    // still counts when it starts at row 0.
    int w = std::clamp(size.width(), 0, std::max(0, screen.width()));
    const int h = std::clamp(size.height(), 0, std::max(0, screen.height()));
    if (at.x() < 0 || at.y() < 0 || at.y() + h > screen.height())
        return {};
    // On a screen 800 wide, a bar 200 wide at 700 keeps 100 pixels; one starting at 800 or beyond
    // keeps none and comes back empty.
    if (at.x() + w > screen.width())
        w = std::max(0, screen.width() - at.x());
    if (w <= 0 || h <= 0)
        return {};
    return QRect(at, QSize(w, h));
}

// From first 0 with 5 entries shown, selecting 9 gives first 5, so the selection becomes the last
// of 5 to 9. Selecting 3 after that gives first 3.
int bootMenuFirstShown(int first, int selected, int shown)
{
    if (selected < first)
        first = selected;
    if (selected - first >= shown)
        first = selected - shown + 1;
    return std::max(0, first);
}

QString bootMenuCutTitle(const BootFont& font, const QString& title, int room)
{
    if (font.textWidth(title) <= room)
        return title;
    qsizetype keep = 0;
    int width = 0;
    for (qsizetype i = 0; i < title.size();) {
        // A surrogate pair is taken as one character, so the cut does not fall between its halves.
        const char32_t c = QChar::isHighSurrogate(title[i].unicode()) && i + 1 < title.size()
            ? QChar::surrogateToUcs4(title[i], title[i + 1])
            : title[i].unicode();
        const qsizetype next = i + (c > 0xFFFF ? 2 : 1);
        width += font.textWidth(title.mid(i, next - i));
        // The first character that does not fit ends the title, even if a narrower one follows. A
        // negative room leaves nothing.
        if (width > room)
            break;
        keep = next;
        i = next;
    }
    return title.left(keep);
}

BootMenuPicture drawBootMenu(const BootFont& font, const QStringList& allTitles, int selected, QRgb color,
                             QPoint corner, QSize screen, const QRect& bar)
{
    BootMenuPicture m;
    if (font.isNull() || allTitles.isEmpty())
        return m;
    const int count = int(allTitles.size());
    const int step = font.height() * 2;
    const int room = screen.width() - corner.x() - kBootMenuPadX;
    m.shown = bootMenuShownEntries(count, screen.height(), corner, font.height(),
                                   bootMenuBandsWidth(font, allTitles, room), bar);
    const bool inMenu = selected >= 0 && selected < count;
    // Without a valid selection the list stands at its start. Otherwise the selected entry lies in
    // the range from first, which makes the titles index for the band below valid.
    m.first = bootMenuFirstShown(0, inMenu ? selected : 0, m.shown);
    QStringList titles;
    for (int i = m.first; i < m.first + m.shown; ++i)
        titles << bootMenuCutTitle(font, allTitles[i], room);
    // The menu's area is as wide as its widest title, shown or not.
    int width = 1;
    // Counting the hidden titles keeps the picture's width the same while the list scrolls.
    for (const QString& t : allTitles)
        width = std::max(width, font.textWidth(bootMenuCutTitle(font, t, room)));
    // Glyphs may reach a little past their advance.
    const int margin = 4;
    m.text = QImage(width + margin, step * int(titles.size() - 1) + font.height(), QImage::Format_ARGB32_Premultiplied);
    m.text.fill(Qt::transparent);
    for (int i = 0; i < titles.size(); ++i)
        font.draw(&m.text, QPoint(0, i * step), titles[i], color);
    if (inMenu) {
        const int bandWidth = font.textWidth(titles[selected - m.first]) + 2 * kBootMenuPadX;
        m.band = QRect(0, (selected - m.first) * step, std::min(bandWidth, screen.width() - corner.x()),
                       font.height() + 2 * kBootMenuPadY);
    }
    if (m.shown < count) {
        const int bandHeight = font.height() + 2 * kBootMenuPadY;
        m.marks = QImage(kBootMenuMarkWidth, (m.shown - 1) * step + bandHeight, QImage::Format_ARGB32_Premultiplied);
        m.marks.fill(Qt::transparent);
        const int middle = kBootMenuMarkWidth / 2;
        auto mark = [&](int top, bool up) {
            const int y = top + (bandHeight - kBootMenuMarkHeight) / 2;
            for (int r = 0; r < kBootMenuMarkHeight; ++r) {
                // The rows reach 0 to 4 pixels to either side of the middle, so they are 1, 3, 5,
                // 7 and 9 wide for the upward tip and the reverse for the downward one.
                const int half = up ? r : kBootMenuMarkHeight - 1 - r;
                for (int x = middle - half; x <= middle + half; ++x)
                    m.marks.setPixel(x, y + r, qPremultiply(color | 0xFF000000u));
            }
        };
        if (m.first > 0)
            mark(0, true);
        if (m.first + m.shown < count)
            mark((m.shown - 1) * step, false);
    }
    return m;
}

QRgb shadeUnderBand(QRgb background)
{
    // Integer division rounds down: 255 becomes 159.
    const auto shade = [](int v) { return v * kBootMenuShadeLevel / 256; };
    return qRgb(shade(qRed(background)), shade(qGreen(background)), shade(qBlue(background)));
}

PreviewPiece shrinkToPreview(const QImage& picture, QPoint screenAt, QSize screen, QSize preview, QPoint origin)
{
    if (picture.isNull() || screen.isEmpty() || preview.isEmpty())
        return {picture, origin + screenAt};
    if (screen == preview)
        return {picture, origin + screenAt};
    // Blocks of bx x by screen pixels shrink to px x py preview pixels.
    const int gx = std::gcd(screen.width(), preview.width());
    const int gy = std::gcd(screen.height(), preview.height());
    const int bx = screen.width() / gx, px = preview.width() / gx;
    const int by = screen.height() / gy, py = preview.height() / gy;
    // Rounds towards minus infinity, since plain division would put a picture left of or above the
    // screen in the wrong block: -3 in blocks of 5 belongs to block -1, not 0.
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const QPoint blockAt(floorDiv(screenAt.x(), bx), floorDiv(screenAt.y(), by));
    const QPoint start(blockAt.x() * bx, blockAt.y() * by);
    // Counts the blocks touched: a picture 20 wide at 13 starts 3 pixels into the block at 10, and
    // (3 + 20 + 4) / 5 gives 5 blocks.
    const int blocksW = (screenAt.x() - start.x() + picture.width() + bx - 1) / bx;
    const int blocksH = (screenAt.y() - start.y() + picture.height() + by - 1) / by;
    QImage grid(blocksW * bx, blocksH * by, QImage::Format_ARGB32_Premultiplied);
    grid.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the grid is scaled.
        QPainter p(&grid);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(screenAt - start, picture);
    }
    return {grid.scaled(blocksW * px, blocksH * py, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            origin + QPoint(blockAt.x() * px, blockAt.y() * py)};
}

QImage menuPreviewPicture(const QImage& text, QPointF menuCorner, QPoint label, QSize screen, QSize preview,
                          QPoint origin)
{
    if (text.isNull() || screen.isEmpty() || preview.isEmpty())
        return text;
    // At equal sizes the text comes back unchanged, without being moved for the label.
    if (screen == preview)
        return text;
    const QPoint textAt(int(std::trunc(menuCorner.x())) + kBootMenuPadX, int(std::trunc(menuCorner.y())) + kBootMenuPadY);
    const PreviewPiece small = shrinkToPreview(text, textAt, screen, preview, origin);
    // Moved into the label's own corner.
    const QPoint at = small.at - label;
    // The offset is part of the size, so the text keeps its place from the label's corner. What
    // lies left of or above that corner is cut off, and the minimum of 1 keeps the picture from
    // being null.
    const int w = std::max(1, at.x() + small.image.width());
    const int h = std::max(1, at.y() + small.image.height());
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, small.image);
    return out;
}
