// The boot font reader and renderer against the font tool's own fonts and
// dumps, and against damaged files.
#include "core/formats/BootFont.h"
#include "core/pictures/BootMenu.h"
#include "core/session/FontFile.h"
#include "core/platform/uCommonFunction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A font built by the real gfxboot-font from the CJK face the tests use.
QString BuildFont(const QTemporaryDir& dir, int size, bool bold)
{
    const FoundFontFile font = FindFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    const QString program = platform::FindProgram(QStringLiteral("gfxboot-font"));
    if (font.isEmpty() || program.isEmpty())
        return {};
    QFile text(dir.filePath(QStringLiteral("text.txt")));
    if (!text.open(QIODevice::WriteOnly))
        return {};
    text.write(QStringLiteral("启动盘（）【】").toUtf8());
    text.close();
    const QString out = dir.filePath(QStringLiteral("f%1%2.fnt").arg(size).arg(bold ? 1 : 0));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(program, {QStringLiteral("-l"), QStringLiteral("18"), QStringLiteral("-a"), QStringLiteral("0x20-0x7e"),
                      QStringLiteral("-t"), QStringLiteral("text.txt"), QStringLiteral("-p"), font.folder,
                      QStringLiteral("-f"),
                      QStringLiteral("%1:prop=2:space_width=4:size=%2:bold=%3:nobitmap=1:autohint=1")
                          .arg(font.fileName)
                          .arg(size)
                          .arg(bold ? 1 : 0),
                      out});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? out : QString();
}

// The tool's dump of one character: the rows of its cell, ' ' for an empty
// pixel, '#' for a full one, 1..9 and a..c for the levels between.
QStringList ToolDump(const QString& font, char32_t c)
{
    QProcess p;
    p.start(platform::FindProgram(QStringLiteral("gfxboot-font")), {QStringLiteral("-s"), font});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString head = QStringLiteral("Char 0x%1 ").arg(uint(c), 4, 16, QLatin1Char('0'));
    QStringList rows;
    bool in = false;
    for (const QString& line : lines) {
        if (line.startsWith(head)) {
            in = true;
            continue;
        }
        if (!in)
            continue;
        if (line.isEmpty())
            break;
        const int a = line.indexOf(QLatin1Char('|'));
        const int b = line.lastIndexOf(QLatin1Char('|'));
        if (a >= 0 && b > a)
            rows << line.mid(a + 1, b - a - 1).replace(QLatin1Char('.'), QLatin1Char(' '));
    }
    return rows;
}

// The same cell drawn by our renderer in white on black, in the dump's
// letters.
QStringList OurDump(const BootFont& font, char32_t c, int width)
{
    QImage img(width, font.height(), QImage::Format_RGB32);
    img.fill(Qt::black);
    font.draw(&img, QPoint(0, 0), QString::fromUcs4(&c, 1), qRgb(255, 255, 255));
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < width; ++x) {
            const int level = (qRed(img.pixel(x, y)) * BootFont::kMaxLevel + 127) / 255;
            row += level == 0 ? QLatin1Char(' ')
                : level >= BootFont::kMaxLevel ? QLatin1Char('#')
                : QLatin1Char("0123456789abc"[level]);
        }
        rows << row;
    }
    return rows;
}

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A font of one-bit glyphs written by hand: each glyph w x h, all pixels set.
QByteArray HandFont(const QList<char32_t>& codes, int w, int h, qsizetype pad = 0)
{
    QByteArray glyph;
    // type 0, field width 8: 2 + 3 + 5 * 8 bits, then w * h bits.
    QList<int> bits{0, 0, 1, 1, 1};
    auto field = [&](int v) {
        for (int i = 0; i < 8; ++i)
            bits << ((v >> i) & 1);
    };
    field(w);
    field(h);
    field(2);
    field(0);
    field(w + 2);
    for (int i = 0; i < w * h; ++i)
        bits << 1;
    glyph = QByteArray((bits.size() + 7) / 8, '\0');
    for (int i = 0; i < bits.size(); ++i)
        if (bits[i])
            glyph[i / 8] = char(glyph[i / 8] | (1 << (i % 8)));
    QByteArray out = Le32(kBootFontMagic) + Le32(quint32(codes.size()));
    out += char(h + 4);
    out += char(2);
    out += char(18);
    qsizetype offset = 11 + codes.size() * 5 + pad;
    for (const char32_t c : codes) {
        const quint64 v = quint64(c) | (quint64(offset & 0x7FFFF) << 21);
        for (int i = 0; i < 5; ++i)
            out += char((v >> (8 * i)) & 0xFF);
        offset += glyph.size();
    }
    out += QByteArray(pad, '\0');
    for (int i = 0; i < codes.size(); ++i)
        out += glyph;
    return out;
}

} // namespace

TEST(BootFont, GlyphsAreDrawnAsTheFontToolShowsThem)
{
    QTemporaryDir dir;
    for (const bool bold : {false, true}) {
        const QString path = BuildFont(dir, 18, bold);
        if (path.isEmpty())
            GTEST_SKIP() << "gfxboot-font or the WenQuanYi face is missing";
        BootFont font;
        const platform::Result<void> loaded = font.loadFile(path);
        ASSERT_TRUE(loaded) << loaded.error().toStdString();
        const platform::Result<QList<char32_t>> listed = ReadBootFontCharacters(path);
        ASSERT_TRUE(listed);
        EXPECT_EQ(font.characters(), *listed);
        EXPECT_EQ(font.lineHeight(), 18);
        for (const char32_t c : {U'A', U'g', U'j', U'Q', U'启', U'（', U'】'}) {
            SCOPED_TRACE(testing::Message() << std::hex << uint(c) << (bold ? " bold" : ""));
            const BootGlyph* g = font.glyph(c);
            ASSERT_NE(g, nullptr);
            // Proportional: two pixels before each glyph, its width after.
            EXPECT_EQ(g->xOffset, 2);
            EXPECT_EQ(g->advance, g->width + 2);
            const QStringList tool = ToolDump(path, c);
            ASSERT_EQ(tool.size(), font.height());
            const QStringList ours = OurDump(font, c, int(tool[0].size()));
            for (int y = 0; y < font.height(); ++y)
                EXPECT_EQ(ours[y].toStdString(), tool[y].toStdString()) << "row " << y;
        }
        // A blank is space_width wide; the width of a text is the sum of the
        // advances, and a character the font lacks takes no room.
        EXPECT_EQ(font.textWidth(QStringLiteral(" ")), 4);
        EXPECT_EQ(font.textWidth(QStringLiteral("A启")), font.glyph(U'A')->advance + font.glyph(U'启')->advance);
        EXPECT_EQ(font.textWidth(QStringLiteral("A\u9F98")), font.glyph(U'A')->advance);
        EXPECT_EQ(font.missing(QStringLiteral("A \u9F98启\u9F98")), QList<char32_t>{U'\u9F98'});
    }
}

TEST(BootFont, MenuIsLaidOutAsTheBootScreenProgramDoesIt)
{
    const QByteArray bytes = HandFont({U'A', U'B'}, 3, 4);
    BootFont font;
    const platform::Result<void> loaded = font.load(bytes);
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    const BootMenuPicture m = DrawBootMenu(font, {QStringLiteral("AB"), QStringLiteral("A")}, 1, qRgb(255, 0, 0), QPoint(227, 132), QSize(800, 600));
    // Entries twice the font height apart; the band of the second entry is
    // its text width + 14 by the font height + 10.
    const int step = font.height() * 2;
    EXPECT_EQ(m.band, QRect(0, step, 5 + 2 * 7, font.height() + 10));
    // Glyph A of the second entry: 2 pixels right of the pen, its bottom
    // row on the base line (height - baseline rows below the top).
    const int bottom = step + font.height() - font.baseline() - 1;
    EXPECT_EQ(m.text.pixel(2, bottom), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(m.text.pixel(1, bottom)), 0);
    EXPECT_EQ(qAlpha(m.text.pixel(2, bottom + 1)), 0);
    EXPECT_EQ(qAlpha(m.text.pixel(2, bottom - 4)), 0);
}

TEST(BootMenu, TheScreenHoldsTheEntriesThatFitAboveItsBottomEdge)
{
    struct Case {
        int count, screenHeight, menuY, fontHeight, shown;
    };
    // A band is the font height + 10 high, one every two font heights.
    const Case cases[] = {
        {30, 600, 132, 18, 13}, // 600 - 132 - 28 = 440 = 12 steps of 36 and 8 pixels
        {6, 600, 132, 18, 6},   // all of a short menu
        {30, 768, 132, 18, 17},
        {30, 600, 536, 18, 2},  // the second band ends on the bottom edge
        {30, 600, 537, 18, 1},  // one pixel lower it does not fit
        {30, 600, 590, 18, 1},  // the first entry is shown even when its band is cut
        {30, 600, 700, 18, 1},  // a menu below the screen
        {30, 600, 132, 8, 29},  // (600 - 132 - 18) / 16 = 28, and the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(BootMenuShownEntries(c.count, c.screenHeight, c.menuY, c.fontHeight), c.shown)
            << c.count << " entries at " << c.menuY << " on " << c.screenHeight;
}

TEST(BootMenu, TheSelectedEntryStaysOnTheScreen)
{
    struct Case {
        int first, selected, shown, expected;
    };
    const Case cases[] = {
        {0, 0, 10, 0},   {0, 9, 10, 0},    // inside the window: no move
        {0, 10, 10, 1},                    // Down past the last shown entry
        {0, 29, 10, 20},                   // End, or a default far down
        {20, 19, 10, 19},                  // Up past the first shown entry
        {20, 25, 10, 20}, {5, 0, 10, 0},   // Home
        {3, 13, 10, 4},  {14, 4, 10, 4},   // Page Down, Page Up
        {0, 29, 30, 0},                    // everything fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(BootMenuFirstShown(c.first, c.selected, c.shown), c.expected)
            << "from " << c.first << " to " << c.selected << " of " << c.shown;
}

TEST(BootMenu, ATitleIsCutBehindItsLastCharacterThatFits)
{
    BootFont font;
    ASSERT_TRUE(font.load(HandFont({U'A', U'B'}, 3, 4))); // every advance is 5
    struct Case {
        const char16_t* title;
        int room;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"ABAB", 20, u"ABAB"}, {u"ABAB", 19, u"ABA"}, {u"ABAB", 5, u"A"}, {u"ABAB", 4, u""},
        {u"ABAB", 0, u""},      {u"ABAB", -3, u""},
        // A character the font lacks takes no room: it stays with the one before.
        {u"A\u9F98B", 5, u"A\u9F98"},
        {u"A\U0001F600B", 5, u"A\U0001F600"}, // never half of a surrogate pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(BootMenuCutTitle(font, QString::fromUtf16(c.title), c.room), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.title).toStdString() << " in " << c.room;
}

TEST(BootMenu, ALongMenuShowsAWindowWithMarksAndCutBands)
{
    BootFont font;
    ASSERT_TRUE(font.load(HandFont({U'A', U'B'}, 3, 4)));
    ASSERT_EQ(font.height(), 8); // a band 18 high, one every 16 pixels
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("AB");
    titles[25] = QStringLiteral("ABABABABAB"); // 50 wide, 33 fit
    const QRgb color = qRgb(0, 200, 0);
    // (100 - 0 - 18) / 16 + 1 = 6 entries on a screen 100 high.
    const BootMenuPicture m = DrawBootMenu(font, titles, 25, color, QPoint(60, 0), QSize(100, 100));
    EXPECT_EQ(m.shown, 6);
    EXPECT_EQ(m.first, 20);
    // The selected entry's band in its place on the screen, cut at its edge.
    EXPECT_EQ(m.band, QRect(0, 5 * 16, 40, 18));
    EXPECT_EQ(m.text.height(), 5 * 16 + 8);
    // Both marks, each in the middle of its band: the tip up at row 6, the
    // tip down at row 80 + 6 + 4.
    ASSERT_EQ(m.marks.size(), QSize(9, 5 * 16 + 18));
    const QRgb full = qPremultiply(color | 0xFF000000u);
    auto row = [&](int y) {
        QString r;
        for (int x = 0; x < 9; ++x)
            r += m.marks.pixel(x, y) == full ? QLatin1Char('#') : qAlpha(m.marks.pixel(x, y)) == 0 ? QLatin1Char('.') : QLatin1Char('?');
        return r;
    };
    EXPECT_EQ(row(5), QStringLiteral("........."));
    EXPECT_EQ(row(6), QStringLiteral("....#...."));
    EXPECT_EQ(row(10), QStringLiteral("#########"));
    EXPECT_EQ(row(11), QStringLiteral("........."));
    EXPECT_EQ(row(86), QStringLiteral("#########"));
    EXPECT_EQ(row(90), QStringLiteral("....#...."));
    // At the top only the mark below; with every entry shown none.
    const BootMenuPicture top = DrawBootMenu(font, titles, 0, color, QPoint(60, 0), QSize(100, 100));
    EXPECT_EQ(top.first, 0);
    EXPECT_EQ(top.marks.pixel(4, 6), 0u);
    EXPECT_EQ(top.marks.pixel(4, 90), full);
    EXPECT_TRUE(DrawBootMenu(font, titles.mid(0, 6), 5, color, QPoint(60, 0), QSize(100, 100)).marks.isNull());
}

TEST(BootFont, GlyphsPastTheOffsetsReachAreMissing)
{
    // A's glyph (8 bytes) starts 4 bytes before 512 KiB, B's after it: B's
    // 19-bit offset wraps around.
    BootFont font;
    const QByteArray near = HandFont({U'A', U'B'}, 3, 4, kBootFontReach - 21 - 4);
    const platform::Result<void> loaded = font.load(near);
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    EXPECT_TRUE(font.contains(U'A'));
    EXPECT_FALSE(font.contains(U'B'));
    EXPECT_EQ(font.unreachable(), QList<char32_t>{U'B'});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.fnt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(near);
    f.close();
    const platform::Result<QList<char32_t>> listed = ReadBootFontCharacters(path);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, QList<char32_t>{U'A'});
}

TEST(BootFont, DamagedFilesAreRefused)
{
    const QByteArray good = HandFont({U'A', U'B', U'C'}, 3, 4);
    BootFont font;
    ASSERT_TRUE(font.load(good));
    QByteArray unsorted = good;
    std::swap(unsorted[11], unsorted[16]); // A and B swap codes
    QByteArray zeroHeight = good;
    zeroHeight[8] = 0;
    QByteArray tooMany = good;
    qToLittleEndian<quint32>(100000, tooMany.data() + 4);
    QByteArray badOffset = good;
    badOffset[11 + 5 + 4] = char(0xFF); // B's offset far past the end
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(11)},
        {"wrong magic", QByteArray("\x07\x8E\x82\xD2") + good.mid(4)},
        {"cut in the table", good.left(20)},
        {"cut in the last glyph", good.left(good.size() - 1)},
        {"codes out of order", unsorted},
        {"no height", zeroHeight},
        {"more entries than the file holds", tooMany},
        {"offset past the end", badOffset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Result<void> loaded = font.load(c.bytes);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(loaded.error().isEmpty());
        EXPECT_TRUE(font.isNull());
    }
}
