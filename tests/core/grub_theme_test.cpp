// The UEFI boot menu's theme: the PF2 font writer and reader, and the GRUB
// theme made from the sample kit's design, checked against the boot screen's
// own placement rules (core/pictures/BootMenu.h, boot/theme.bc).
#include "archives.h"
#include "kit.h"

#include "core/formats/BootFont.h"
#include "core/formats/MenuFile.h"
#include "core/formats/Pf2Font.h"
#include "core/formats/ThemeConfig.h"
#include "core/pictures/BootMenu.h"
#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/PngCodec.h"
#include "core/platform/AtomicFile.h"
#include "core/session/GrubTheme.h"
#include "core/session/SavePipeline.h"
#include "core/session/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <set>

namespace {

// A made-up bitmap, one byte per pixel, 0 or 1. As 7 % 3 is 1, every third pixel is set and seed
// shifts the start: seed 1 sets pixels 2, 5, 8 and so on. A width or height of 0 gives an empty
// array.
Pf2Glyph glyph(int w, int h, int x, int y, int advance, unsigned seed)
{
    Pf2Glyph g{w, h, x, y, advance, QByteArray(qsizetype(w) * h, '\0')};
    for (qsizetype i = 0; i < g.pixels.size(); ++i)
        g.pixels[i] = char(((i * 7 + seed) % 3) == 0);
    return g;
}

QByteArray fileOf(const GrubTheme& t, const QString& name)
{
    for (const auto& f : t.files)
        if (f.first == name)
            return f.second;
    return {};
}

// A value of a component of theme.txt ("+ boot_menu { ... left = 227 ... }").
int themeValue(const QByteArray& text, const QString& component, const QString& key)
{
    const QString s = QString::fromUtf8(text);
    const qsizetype at = s.indexOf(QStringLiteral("+ ") + component + QStringLiteral(" {"));
    // INT_MIN stands for "not found", so a missing component or key fails the comparison instead
    // of passing as a plausible 0.
    if (at < 0)
        return INT_MIN;
    const QString block = s.mid(at, s.indexOf(QLatin1Char('}'), at) - at);
    // The key must start its line: without the "\n\s*" in front, asking for "height" could hit
    // "item_height" in the same block.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\n\\s*") + key + QStringLiteral("\\s*=\\s*(-?\\d+)")).match(block);
    return m.hasMatch() ? m.captured(1).toInt() : INT_MIN;
}

// A slice that is missing or does not decode becomes a null image of size 0 x 0. Callers rely on
// that: it adds nothing to a border's width, and loops over its pixels do not run.
QImage pngOf(const GrubTheme& t, const QString& name)
{
    const platform::Result<QImage> img = decodePng(fileOf(t, name));
    return img ? *img : QImage();
}

// The sample kit's working theme folder, as the window prepares it.
struct SampleTheme {
    // The order matters: folders first, then the settings read from the kit's files, then the
    // titles taken from those settings. ok keeps the folder result for the tests to assert, as
    // gtest's ASSERT macros cannot be used in a constructor.
    SampleTheme()
    {
        app = kit.dataPath();
        modify = app + QStringLiteral("Modify");
        ok = prepareWorkspaceFolders(app, app + QStringLiteral("Default"), modify).ok();
        settings = settingsForScreen(800, 600);
        static_cast<void>(readMenuValues(settings, app + QStringLiteral("gfba"), app + QStringLiteral("MENU.LST")));
        titles = menuTitleList(settings.menuTitles);
    }
    KitFolder kit;
    QString app, modify;
    ThemeSettings settings;
    QStringList titles;
    bool ok = false;
};

// Where GRUB puts the set pixels of the entries (gui_list.c: rows from the
// band's north slice down, the base line centred in the row, the pen after
// the band's west slice), against those of the boot screen at half level
// and up.
std::set<std::pair<int, int>> grubTextPixels(const GrubTheme& t, const Pf2Font& f, const QStringList& shown)
{
    std::set<std::pair<int, int>> px;
    const GrubThemeLayout& l = t.layout;
    for (int k = 0; k < shown.size(); ++k) {
        const int rowTop = l.list.y() + l.northSlice + k * l.itemHeight;
        // With an item height of 46, ascent 20 and descent 4, the base line lies (46 - 24) / 2 +
        // 20 = 31 px below the row's top. The integer division drops a half pixel.
        const int base = rowTop + (l.itemHeight - (f.ascent + f.descent)) / 2 + f.ascent;
        int pen = l.list.x() + kBootMenuPadX;
        for (const char32_t c : shown[k].toUcs4()) {
            const Pf2Glyph& g = f.glyphs.value(c);
            // yOffset places the bitmap's lower edge relative to the base line, negative below it.
            // A glyph 15 high with yOffset -4 starts at base - 11 and has its last row at base +
            // 3.
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.pixels.at(y * g.width + x))
                        px.insert({pen + g.xOffset + x, base - (g.height + g.yOffset) + y});
            pen += g.advance;
        }
    }
    return px;
}

std::set<std::pair<int, int>> bootTextPixels(const BootFont& font, QPoint menu, const QStringList& shown)
{
    std::set<std::pair<int, int>> px;
    // Large enough for both tested sizes. White text on black lets the red channel alone tell how
    // strongly a pixel is covered.
    QImage screen(1100, 1100, QImage::Format_RGB32);
    screen.fill(Qt::black);
    for (int k = 0; k < shown.size(); ++k)
        font.draw(&screen, QPoint(menu.x() + kBootMenuPadX, menu.y() + kBootMenuPadY + k * 2 * font.height()), shown[k],
                  qRgb(255, 255, 255));
    // The threshold lets 128 pass (256 >= 255) and stops 127 (254). It must agree with the
    // half-level rule by which the PF2 glyphs are cut to one bit, or the two pixel sets would
    // differ at the glyphs' edges.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (qRed(screen.pixel(x, y)) * 2 >= 255) // level 7 of 13 and up
                px.insert({x, y});
    return px;
}

// The band as GRUB's box lays out its slices for the selected row.
QRect grubBand(const GrubTheme& t, int row, int* count)
{
    const GrubThemeLayout& l = t.layout;
    const int top = l.list.y() + row * l.itemHeight;
    const int content = l.itemHeight;
    // Places are relative to the row's top. With the list at 100, a north slice of 5 and an item
    // height of 46, row 1 starts at 146, its content at 151 and its south slice at 197.
    struct Piece {
        const char* name;
        int x, y;
    } pieces[] = {{"select_nw.png", 0, 0}, {"select_n.png", kBootMenuPadX, 0},
                  {"select_w.png", 0, l.northSlice}, {"select_c.png", kBootMenuPadX, l.northSlice},
                  {"select_sw.png", 0, l.northSlice + content}, {"select_s.png", kBootMenuPadX, l.northSlice + content}};
    QRect bounds;
    *count = 0;
    for (const Piece& p : pieces) {
        const QImage img = pngOf(t, QString::fromLatin1(p.name));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0) {
                    bounds |= QRect(l.list.x() + p.x + x, top + p.y + y, 1, 1);
                    // Counted per slice, so overlapping slices push the count above the area of
                    // bounds and a hole pulls it below. The rectangle alone would show neither.
                    ++*count;
                }
    }
    return bounds;
}

} // namespace

// After the round trip, raw bytes are checked too: the start of the file, the last index offset
// and the DATA length. A writer and a reader that share a mistake there would still agree with
// each other.
TEST(Pf2Font, RoundTripKeepsEveryValue)
{
    struct Case {
        const char* name;
        QList<std::pair<char32_t, Pf2Glyph>> glyphs;
    };
    // The third row tests the bit packing: 21 x 23 = 483 pixels take 61 bytes when rows follow
    // each other without padding, but 69 if each row began on a new byte.
    const Case cases[] = {
        {"one ASCII glyph", {{U'A', glyph(9, 13, 1, 0, 11, 1)}}},
        {"an empty glyph and negative offsets", {{U' ', glyph(0, 0, 0, 0, 4, 0)}, {U'g', glyph(8, 15, -1, -4, 9, 2)}}},
        {"rows that do not end on a byte", {{0x4E2D, glyph(21, 23, 1, -3, 23, 3)}, {0x1F600, glyph(3, 5, 0, 0, 4, 4)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pf2Font f;
        f.name = QStringLiteral("Probe Regular 23");
        f.family = QStringLiteral("Probe");
        f.pointSize = 23;
        f.maxWidth = 21;
        f.maxHeight = 23;
        f.ascent = 20;
        f.descent = 4;
        for (const auto& [code, g] : c.glyphs)
            f.glyphs.insert(code, g);
        const platform::Result<QByteArray> bytes = writePf2Font(f);
        ASSERT_TRUE(bytes) << bytes.error().toStdString();
        // The length 16 is given because the literal holds NULs. It covers the section name FILE,
        // its big-endian length 4, the content PFF2 and the next section's name.
        EXPECT_TRUE(bytes->startsWith(QByteArray("FILE\0\0\0\4PFF2NAME", 16)));
        const platform::Result<Pf2Font> back = readPf2Font(*bytes);
        ASSERT_TRUE(back) << back.error().toStdString();
        EXPECT_EQ(back->name, f.name);
        EXPECT_EQ(back->family, f.family);
        EXPECT_EQ(back->weight, QStringLiteral("normal"));
        EXPECT_EQ(back->slant, QStringLiteral("normal"));
        EXPECT_EQ(std::tuple(back->pointSize, back->maxWidth, back->maxHeight, back->ascent, back->descent),
                  std::tuple(23, 21, 23, 20, 4));
        // Compared before the loop, as value() returns a default glyph for a missing key instead
        // of failing.
        ASSERT_EQ(back->glyphs.keys(), f.glyphs.keys());
        for (auto it = f.glyphs.cbegin(); it != f.glyphs.cend(); ++it) {
            const Pf2Glyph& g = back->glyphs.value(it.key());
            EXPECT_EQ(std::tuple(g.width, g.height, g.xOffset, g.yOffset, g.advance, g.pixels),
                      std::tuple(it->width, it->height, it->xOffset, it->yOffset, it->advance, it->pixels));
        }
        // The glyph data runs to the end: the last glyph's rows end the file.
        const Pf2Glyph& last = f.glyphs.last();
        // A glyph is a 10-byte header, five 16-bit numbers, and its bitmap rounded up to whole
        // bytes. The 3 x 5 glyph needs (15 + 7) / 8 = 2 bytes, so it starts 12 bytes before the
        // end of the file.
        const int offset = bytes->size() - 10 - (last.width * last.height + 7) / 8;
        const qsizetype chix = bytes->indexOf("CHIX");
        // An index entry has 9 bytes: 4 for the code point, 1 flag and 4 for the offset from the
        // file's start. The 8 skips the section's name and length, the 5 reaches the offset.
        EXPECT_EQ(qFromBigEndian<quint32>(bytes->constData() + chix + 8 + 9 * (f.glyphs.size() - 1) + 5), quint32(offset));
        EXPECT_EQ(bytes->mid(bytes->indexOf("DATA") + 4, 4), QByteArray(4, '\xFF'));
    }
}

TEST(Pf2Font, ReaderHoldsGrubsRules)
{
    Pf2Font f;
    f.name = QStringLiteral("Probe Regular 16");
    f.glyphs.insert(U'A', glyph(5, 7, 0, 0, 6, 1));
    f.glyphs.insert(U'B', glyph(5, 7, 0, 0, 6, 2));
    f.glyphs.insert(U'C', glyph(5, 7, 0, 0, 6, 3));
    const QByteArray good = *writePf2Font(f);
    const qsizetype chix = good.indexOf("CHIX") + 8;
    // Overwrites one entry's code point in a copy, so good stays valid. withCode(1, U'A') makes
    // the index A, A, C, and withCode(2, U'A') makes it A, B, A.
    auto withCode = [&](int entry, char32_t code) {
        QByteArray b = good;
        qToBigEndian<quint32>(quint32(code), b.data() + chix + 9 * entry);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flagged = good;
    flagged[chix + 4] = 1;
    // Seven bytes past the start of DATA is the last byte of the length, so FF FF FF FF becomes FF
    // FF FF 00.
    QByteArray dataLength = good;
    dataLength[dataLength.indexOf("DATA") + 7] = 0;
    // The cut byte is the end of C's bitmap, which takes (35 + 7) / 8 = 5 bytes. mid(12) drops the
    // whole FILE section, 4 bytes each for name, length and content, so the data starts at NAME.
    const Case cases[] = {
        {"a code point twice", withCode(1, U'A')},
        {"code points falling", withCode(2, U'A')},
        {"a flag other than 0", flagged},
        {"DATA with a length of its own", dataLength},
        {"the last glyph cut short", good.left(good.size() - 1)},
        {"no FILE section", good.mid(12)},
    };
    // Without this, a reader that refuses everything would pass the cases below.
    ASSERT_TRUE(readPf2Font(good));
    for (const Case& c : cases)
        EXPECT_FALSE(readPf2Font(c.bytes)) << c.name;
}

class GrubThemeOfSample : public ::testing::TestWithParam<QSize> {};

TEST_P(GrubThemeOfSample, PlacesEverythingWhereTheBootScreenDoes)
{
    SampleTheme kit;
    ASSERT_TRUE(kit.ok);
    ASSERT_FALSE(kit.titles.isEmpty());
    const QSize screen = GetParam();
    // The design's screen size follows the background picture, so back.jpg must be replaced before
    // grubThemeInputFromFolder() reads the folder. The check of design.screen below confirms that
    // the new size arrived.
    if (screen != QSize(800, 600)) {
        // The kit with a background of the other size.
        const platform::Result<QImage> back = loadBootPicture(kit.modify + QStringLiteral("/back.jpg"));
        ASSERT_TRUE(back);
        const platform::Result<QByteArray> big =
            encodeJpeg(back->scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90);
        ASSERT_TRUE(big);
        ASSERT_TRUE(platform::writeFileAtomic(kit.modify + QStringLiteral("/back.jpg"), *big));
    }
    const platform::Result<GrubThemeInput> in = grubThemeInputFromFolder(kit.modify, kit.titles, 0);
    ASSERT_TRUE(in) << in.error().toStdString();
    EXPECT_EQ(in->design.screen, screen);
    const platform::Result<GrubTheme> theme = makeGrubTheme(*in);
    ASSERT_TRUE(theme) << theme.error().toStdString();
    const GrubTheme& t = *theme;
    const BootFont& font = in->font;
    const QByteArray text = fileOf(t, QStringLiteral("theme.txt"));

    // theme.txt: the list where the layout says, rows one pitch apart.
    EXPECT_EQ(themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("left")), in->design.menu.x());
    EXPECT_EQ(themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("top")), t.layout.list.y());
    EXPECT_EQ(themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("item_height")), 2 * font.height());
    EXPECT_EQ(themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("item_padding")), 0);
    EXPECT_TRUE(text.contains("scrollbar = false"));
    EXPECT_TRUE(text.contains("text = \"%d\""));

    // The font: exactly ASCII and the titles' characters, the boot font's
    // bitmaps at half level and up.
    const platform::Result<Pf2Font> pf2 = readPf2Font(fileOf(t, QStringLiteral("menu.pf2")));
    ASSERT_TRUE(pf2) << pf2.error().toStdString();
    std::set<char32_t> expected;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        expected.insert(c);
    for (const QString& title : kit.titles)
        for (const char32_t c : title.toUcs4())
            expected.insert(c);
    EXPECT_EQ(std::set<char32_t>(pf2->glyphs.keyBegin(), pf2->glyphs.keyEnd()), expected);
    for (auto it = pf2->glyphs.cbegin(); it != pf2->glyphs.cend(); ++it) {
        const BootGlyph* b = font.glyph(it.key());
        // A character the boot font lacks must become an empty glyph that does not move the pen,
        // so the rest of the title keeps its place.
        if (!b) {
            EXPECT_EQ(std::tuple(it->width, it->height, it->advance), std::tuple(0, 0, 0));
            continue;
        }
        EXPECT_EQ(std::tuple(it->width, it->height, it->xOffset, it->yOffset, it->advance),
                  std::tuple(b->width, b->height, b->xOffset, b->yOffset, b->advance));
        // With 13 as the top level, 7 is set (14 >= 13) and 6 is not (12).
        for (qsizetype i = 0; i < b->levels.size(); ++i)
            ASSERT_EQ(it->pixels.at(i) != 0, 2 * b->levels.at(i) >= BootFont::kMaxLevel) << uint(it.key());
    }
    // GRUB finds a loaded font by the name stored in it, so the theme's name and the file's must
    // be identical.
    EXPECT_EQ(pf2->name, t.fontName);

    // The text rows: GRUB's pixels are the boot screen's, 0 px off.
    const int room = screen.width() - in->design.menu.x() - kBootMenuPadX;
    QStringList shown;
    // Titles are cut by the boot screen's own rule, so both pixel sets are drawn from the same
    // strings.
    for (int i = 0; i < t.layout.shownEntries; ++i)
        shown << bootMenuCutTitle(font, kit.titles[i], room);
    const auto grub = grubTextPixels(t, *pf2, shown);
    // Two empty sets would also be equal, so the comparison below proves something only when there
    // are pixels.
    EXPECT_FALSE(grub.empty());
    EXPECT_TRUE(grub == bootTextPixels(font, in->design.menu, shown));

    // The band: the selected entry's, as the boot screen shades it.
    int count = 0;
    const QRect band = grubBand(t, 0, &count);
    const QRect boot(in->design.menu, QSize(font.textWidth(shown[0]) + 2 * kBootMenuPadX, font.height() + 2 * kBootMenuPadY));
    EXPECT_EQ(band, boot);
    EXPECT_EQ(count, boot.width() * boot.height());
    // The west slice begins northSlice below the list's top, so the pixel taken is the band's
    // first row counted from there. When the band starts above the slice, max() takes the slice's
    // own first row.
    EXPECT_EQ(qAlpha(pngOf(t, QStringLiteral("select_w.png")).pixel(0, std::max(0, boot.y() - t.layout.list.y() - t.layout.northSlice))), 96);

    // The bar: its inner part at exactly the boot screen's place and size.
    const int barLeft = themeValue(text, QStringLiteral("progress_bar"), QStringLiteral("left"));
    const int barTop = themeValue(text, QStringLiteral("progress_bar"), QStringLiteral("top"));
    const int barWidth = themeValue(text, QStringLiteral("progress_bar"), QStringLiteral("width"));
    const int barHeight = themeValue(text, QStringLiteral("progress_bar"), QStringLiteral("height"));
    EXPECT_GE(barWidth, 200);
    EXPECT_GE(barHeight, 28);
    const int west = pngOf(t, QStringLiteral("bar_w.png")).width();
    const int north = pngOf(t, QStringLiteral("bar_n.png")).height();
    const int east = pngOf(t, QStringLiteral("bar_e.png")).width();
    const int south = pngOf(t, QStringLiteral("bar_s.png")).height();
    // The slices fill the space between GRUB's box and the bar. At 800x600 the box starts at (243,
    // 431) and the bar at (243, 440), so the north slice must be 9 high and the west one 0 wide,
    // which is what pngOf() gives for an absent slice.
    EXPECT_EQ(QRect(barLeft + west, barTop + north, barWidth - west - east, barHeight - north - south), in->design.bar);
    EXPECT_EQ(pngOf(t, QStringLiteral("hl_c.png")).size(), in->design.bar.size());
    if (screen == QSize(800, 600)) {
        EXPECT_EQ(in->design.bar, QRect(243, 440, 300, 10));
        EXPECT_EQ(std::tuple(barLeft, barTop), std::tuple(243, 431));
    }

    // The seconds' label: its base line where the boot screen's digits have theirs.
    const int labelTop = themeValue(text, QStringLiteral("label"), QStringLiteral("top"));
    // GRUB's base line lies ascent below the label's top. baseline() counts from the bottom of the
    // font's height, so height() - baseline() is the distance from the top.
    EXPECT_EQ(labelTop + pf2->ascent, in->design.digits.y() + font.height() - font.baseline());
    EXPECT_EQ(themeValue(text, QStringLiteral("label"), QStringLiteral("left")), in->design.digits.x());

    // The background: an 8-bit RGB PNG of the boot screen's own pixels.
    const QByteArray png = fileOf(t, QStringLiteral("background.png"));
    // Bytes 24 and 25 are read next. They follow the 8-byte signature, the header chunk's length
    // and name, and the width and height, 4 bytes each.
    ASSERT_GE(png.size(), 26);
    EXPECT_EQ(std::tuple(int(png[24]), int(png[25])), std::tuple(8, 2)); // bit depth, colour type RGB
    const QImage back = pngOf(t, QStringLiteral("background.png"));
    // Both sides are converted to one pixel format, so the comparison is about colours and not
    // about how they are stored.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), in->background.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(back.size(), screen);

    std::printf("theme %dx%d: list top %d (menu_start_y %d), %lld bytes in all, menu.pf2 %lld bytes, %lld glyphs\n",
                screen.width(), screen.height(), t.layout.list.y(), in->design.menu.y(), grubThemeBytes(t),
                qint64(fileOf(t, QStringLiteral("menu.pf2")).size()), qint64(pf2->glyphs.size()));
}

// The name is chosen by width alone. A further size needs a name of its own, since gtest does not
// accept two cases with the same one.
INSTANTIATE_TEST_SUITE_P(BothScreens, GrubThemeOfSample, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const auto& info) { return info.param.width() == 800 ? "Screen800x600" : "Screen1024x768"; });

// Thirty entries are more than fit, so row count and scrolling come into play. The expected values
// come from the boot screen's own functions, bootMenuShownEntries() and bootMenuFirstShown().
TEST(GrubTheme, LongMenuShowsTheBootScreensRowsAndEndsAboveTheBar)
{
    SampleTheme kit;
    ASSERT_TRUE(kit.ok);
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("%1 %2").arg(i + 1).arg(kit.titles[i % kit.titles.size()]);
    for (const int selected : {0, 19, 29}) {
        SCOPED_TRACE(selected);
        const platform::Result<GrubThemeInput> in = grubThemeInputFromFolder(kit.modify, titles, selected);
        ASSERT_TRUE(in);
        const platform::Result<GrubTheme> t = makeGrubTheme(*in);
        ASSERT_TRUE(t);
        const BootFont& font = in->font;
        const QSize screen = in->design.screen;
        const int room = screen.width() - in->design.menu.x() - kBootMenuPadX;
        const int bios = bootMenuShownEntries(30, screen.height(), in->design.menu, font.height(),
                                              bootMenuBandsWidth(font, titles, room), in->design.bar);
        const QByteArray text = fileOf(*t, QStringLiteral("theme.txt"));
        const int height = themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("height"));
        const int item = themeValue(text, QStringLiteral("boot_menu"), QStringLiteral("item_height"));
        // gui_list.c: (height + spacing) / (item_height + spacing) rows, spacing 0.
        EXPECT_EQ(height / item, bios);
        EXPECT_LT(bios, 30);
        // The last row's band ends above the bar, as on the boot screen.
        const int lastBandBottom = in->design.menu.y() + (bios - 1) * item + font.height() + 2 * kBootMenuPadY;
        // lastBandBottom is the first line below the band, so a value equal to the bar's top still
        // means no shared pixel.
        EXPECT_LE(lastBandBottom, in->design.bar.top());
        // The selected entry's band lies in the row the boot screen puts it.
        const int first = bootMenuFirstShown(0, selected, bios);
        int count = 0;
        // Rows count from the first shown entry, not from the menu's first. With 20 as the first
        // shown, entry 29 would be row 9, its band 9 * item below the menu's top.
        EXPECT_EQ(grubBand(*t, selected - first, &count).top(), in->design.menu.y() + (selected - first) * item);
    }
}

// The second save finds the folder the first one wrote and has to replace it. After that, a write
// made to fail must leave the last good folder as it was.
TEST(GrubTheme, SaveWritesTheFolderWholeAndReplacesItWhole)
{
    SampleTheme kit;
    ASSERT_TRUE(kit.ok);
    ASSERT_TRUE(loadThemeConfig(kit.settings, kit.modify + QStringLiteral("/gfxboot.cfg")));
    SaveRequest r;
    r.settings = kit.settings;
    r.appDataPath = kit.app;
    r.modifyDir = kit.modify;
    r.tempBackgroundNew = kit.kit.tempPath() + QStringLiteral("/Backnew.jpg");
    r.tempDesktopNew = kit.kit.tempPath() + QStringLiteral("/Desk.jpg");
    r.entryText = QStringLiteral("1");
    r.timeoutText = QStringLiteral("5");
    const QString folder = kit.app + QStringLiteral("Custom/themes/kestovan");
    for (int round = 0; round < 2; ++round) {
        SavePipeline p(r);
        const platform::Result<StepOutcome> done = p.runAll();
        ASSERT_TRUE(done) << done.error().toStdString();
        // Two levels can fail: the run itself, checked above, and the outcome it hands back.
        ASSERT_TRUE(done->ok()) << done->error().toStdString();
        QStringList names = QDir(folder).entryList(QDir::Files);
        EXPECT_TRUE(names.contains(QStringLiteral("theme.txt")));
        EXPECT_TRUE(names.contains(QStringLiteral("menu.pf2")));
        EXPECT_TRUE(names.contains(QStringLiteral("background.png")));
        EXPECT_TRUE(names.contains(QStringLiteral("hl_c.png")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".new")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".old")));
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            bytes += f.size();
        std::printf("saved theme folder: %lld files, %lld bytes\n", qint64(names.size()), bytes);
    }
    // A write that cannot finish leaves the folder of the last save whole.
    const QByteArray before = readTestFile(folder + QStringLiteral("/theme.txt"));
    // The first file can be written, while the second lies in folders that do not exist. If files
    // went straight into the theme's folder, theme.txt would already read "new" by the time the
    // second one fails.
    GrubTheme broken;
    broken.files = {{QStringLiteral("theme.txt"), QByteArray("new")}, {QStringLiteral("no/such/sub/file"), QByteArray("x")}};
    EXPECT_FALSE(writeGrubThemeFolder(broken, folder));
    EXPECT_EQ(readTestFile(folder + QStringLiteral("/theme.txt")), before);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".new")));
}
