// The boot font builder against gfxboot-font (the same bytes for the same
// choices), the reader and renderer against the tool's own fonts and dumps,
// and against damaged files.
#include "core/formats/BootFont.h"
#include "core/formats/BootFontBuilder.h"
#include "core/session/Workspace.h"
#include "tests/support/reference_tools.h"
#include "core/pictures/BootMenu.h"
#include "core/platform/Process.h"
#include "core/session/FontFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A font built by the real gfxboot-font from the CJK face the tests use.
QString buildFont(const QTemporaryDir& dir, int size, bool bold)
{
    const FoundFontFile font = findFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    const QString program = platform::findProgram(QStringLiteral("gfxboot-font"));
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
QStringList toolDump(const QString& font, char32_t c)
{
    QProcess p;
    p.start(platform::findProgram(QStringLiteral("gfxboot-font")), {QStringLiteral("-s"), font});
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
QStringList ourDump(const BootFont& font, char32_t c, int width)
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

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A font of one-bit glyphs written by hand: each glyph w x h, all pixels set.
QByteArray handFont(const QList<char32_t>& codes, int w, int h, qsizetype pad = 0)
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
    QByteArray out = le32(kBootFontMagic) + le32(quint32(codes.size()));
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

TEST(BootFontBuilder, SameBytesAsGfxbootFontForTheSameChoices)
{
    // Face, menu size, bold and titles as the save passes them; chs.txt and
    // the titles are the tool's character files.
    const QString program = platform::findProgram(QStringLiteral("gfxboot-font"));
    ASSERT_FALSE(program.isEmpty()) << "gfxboot-font (gfxboot-dev) is the reference";
    struct Case {
        const char* face;
        double size;
        bool bold;
        const char* titles;
    };
    const Case cases[] = {
        {"WenQuanYi Zen Hei", 12, false, "【01】运行 Kestovan Win10PE 精简版（新机型）"},
        {"WenQuanYi Zen Hei", 12, true, "【02】从本地硬盘启动系统"},
        {"WenQuanYi Zen Hei", 9.5, false, ""},
        {"WenQuanYi Zen Hei", 16, true, "重新启动计算机 ÀÉÎ ÿ"},
        {"WenQuanYi Zen Hei", 26, false, "内存检测工具 \U0001F600 \u9F98"},
        {"DejaVu Sans", 12, false, "Boot from the hard disk — ©"},
        {"DejaVu Sans", 20, true, "Memory test ½ ß"},
        {"DejaVu Sans Mono", 14, false, "Mono"},
    };
    const platform::Result<QByteArray> chs = readResource(QStringLiteral("chs"));
    ASSERT_TRUE(chs) << chs.error().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.size << (c.bold ? " bold" : ""));
        const FoundFontFile font = findFontFile(QString::fromUtf8(c.face));
        ASSERT_FALSE(font.isEmpty());
        // gfxboot-font takes the first face of a collection.
        ASSERT_EQ(font.faceIndex, 0);
        const QString titles = QString::fromUtf8(c.titles);

        QTemporaryDir dir;
        QFile chsFile(dir.filePath(QStringLiteral("chs.txt")));
        ASSERT_TRUE(chsFile.open(QIODevice::WriteOnly) && chsFile.write(*chs) == chs->size());
        chsFile.close();
        QFile titlesFile(dir.filePath(QStringLiteral("titles.txt")));
        ASSERT_TRUE(titlesFile.open(QIODevice::WriteOnly));
        titlesFile.write(titles.toUtf8() + '\n');
        titlesFile.close();
        platform::ProgramRun run =
            gfxbootFontRun(program, font, c.size, c.bold, QStringLiteral("ref.fnt"), QStringLiteral("titles.txt"));
        run.workFolder = dir.path();
        run.timeoutMs = 120000;
        const platform::Result<platform::ProgramOutcome> ran = platform::runProgram(run);
        ASSERT_TRUE(ran && ran->succeeded()) << (ran ? ran->err.toStdString() : ran.error().toStdString());
        QFile ref(dir.filePath(QStringLiteral("ref.fnt")));
        ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
        const QByteArray reference = ref.readAll();

        // The builder with the whole list, as the tool was given it (the
        // save's fit to the boot loader's reach is checked below and in
        // boot_font_fit_test).
        const platform::Result<BuiltBootFont> built = buildMenuBootFont(font, c.size, c.bold, titles, false);
        ASSERT_TRUE(built) << built.error().toStdString();
        EXPECT_EQ(built->bytes.size(), reference.size());
        EXPECT_TRUE(built->bytes == reference)
            << "first difference at byte "
            << std::mismatch(built->bytes.begin(), built->bytes.end(), reference.begin()).first - built->bytes.begin();

        // Read back: every character asked for is there, but those the face
        // lacks; a glyph past the 19-bit reach counts as there but unreachable.
        BootFont read;
        const platform::Result<void> loaded = read.load(built->bytes);
        ASSERT_TRUE(loaded) << loaded.error().toStdString();
        const platform::Result<QList<char32_t>> asked = menuFontCharacters(titles);
        ASSERT_TRUE(asked);
        for (const char32_t ch : *asked) {
            const bool there = read.contains(ch) || read.unreachable().contains(ch);
            EXPECT_NE(there, built->missing.contains(ch)) << std::hex << uint(ch);
        }
        EXPECT_EQ(read.count() + read.unreachable().size() + built->missing.size(),
                  QSet<char32_t>(asked->cbegin(), asked->cend()).size());
        EXPECT_EQ(read.lineHeight(), 18);

        // The font the save packs: every character asked for is drawable,
        // lacking from the face, or given up for reach; none lies beyond
        // reach, and no title character is given up.
        const platform::Result<BuiltBootFont> fitted = buildMenuBootFont(font, c.size, c.bold, titles);
        ASSERT_TRUE(fitted) << fitted.error().toStdString();
        BootFont packed;
        ASSERT_TRUE(packed.load(fitted->bytes));
        EXPECT_TRUE(packed.unreachable().isEmpty());
        EXPECT_EQ(fitted->missing, built->missing);
        for (const char32_t ch : *asked)
            EXPECT_EQ(int(packed.contains(ch)) + int(fitted->missing.contains(ch)) + int(fitted->leftOut.contains(ch)), 1)
                << std::hex << uint(ch);
        for (const char32_t ch : titles.toUcs4())
            EXPECT_FALSE(fitted->leftOut.contains(ch)) << std::hex << uint(ch);
        if (read.unreachable().isEmpty()) {
            EXPECT_TRUE(fitted->bytes == built->bytes); // nothing to give up: the same font
        }
    }
}

TEST(BootFontBuilder, TheFaceOfACollectionThatCarriesTheName)
{
    // The collection's second face is built from its own outlines: the tool
    // always took the first.
    const FoundFontFile zenHei = findFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    const FoundFontFile mono = findFontFile(QStringLiteral("WenQuanYi Zen Hei Mono"));
    ASSERT_FALSE(zenHei.isEmpty());
    ASSERT_EQ(mono.fileName, zenHei.fileName);
    EXPECT_EQ(zenHei.faceIndex, 0);
    EXPECT_EQ(mono.faceIndex, 1);
    EXPECT_EQ(findFontFile(QStringLiteral("文泉驿正黑")).faceIndex, 0);
    const platform::Result<BuiltBootFont> a = buildMenuBootFont(zenHei, 12, false, QString());
    const platform::Result<BuiltBootFont> b = buildMenuBootFont(mono, 12, false, QString());
    ASSERT_TRUE(a && b);
    BootFont fa, fb;
    ASSERT_TRUE(fa.load(a->bytes));
    ASSERT_TRUE(fb.load(b->bytes));
    // Monospaced Latin letters: 'i' and 'm' take the same cell width in the
    // mono face only.
    EXPECT_NE(fa.glyph(U'i')->width, fa.glyph(U'm')->width);
    EXPECT_NE(a->bytes, b->bytes);
    EXPECT_EQ(fb.characters(), fa.characters());
}

TEST(BootFontBuilder, CharacterListsAndRefusals)
{
    // Ranges in C notation; a text's characters from U+0020 up, the
    // byte-order mark included, once each.
    const platform::Result<QList<char32_t>> ranges = characterRanges(QStringLiteral("0x41-0x43,0x61, 48-49,0101"));
    ASSERT_TRUE(ranges);
    EXPECT_EQ(*ranges, (QList<char32_t>{U'A', U'B', U'C', U'a', U'0', U'1', U'A'}));
    for (const char* bad : {"0x41-", "x", "0x43-0x41", "1-2-3", "0x110000"})
        EXPECT_FALSE(characterRanges(QString::fromLatin1(bad))) << bad;
    const platform::Result<QList<char32_t>> text = charactersOfText("\xEF\xBB\xBF" "ba\r\nab\t\xE5\x90\xAF");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, (QList<char32_t>{U'a', U'b', U'\u542F', U'\uFEFF'}));
    const platform::Result<QList<char32_t>> broken = charactersOfText("ab\xFF\xFE" "cd");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().contains(QStringLiteral("第 2 字节"))) << broken.error().toStdString();

    // Bytes that are no font, and a face that does not exist in the file.
    BootFontRequest r;
    r.fontData = "not a font at all";
    r.pixelSize = 18;
    r.characters = {U'A'};
    EXPECT_FALSE(buildBootFont(r));
    const FoundFontFile zenHei = findFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    ASSERT_FALSE(zenHei.isEmpty());
    EXPECT_FALSE(buildMenuBootFont({zenHei.folder, zenHei.fileName, 7}, 12, false, QString()));
    EXPECT_FALSE(buildMenuBootFont({zenHei.folder, QStringLiteral("no-such-file.ttf"), 0}, 12, false, QString()));
}

TEST(BootFont, GlyphsAreDrawnAsTheFontToolShowsThem)
{
    QTemporaryDir dir;
    for (const bool bold : {false, true}) {
        const QString path = buildFont(dir, 18, bold);
        if (path.isEmpty())
            GTEST_SKIP() << "gfxboot-font or the WenQuanYi face is missing";
        BootFont font;
        const platform::Result<void> loaded = font.loadFile(path);
        ASSERT_TRUE(loaded) << loaded.error().toStdString();
        const platform::Result<QList<char32_t>> listed = readBootFontCharacters(path);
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
            const QStringList tool = toolDump(path, c);
            ASSERT_EQ(tool.size(), font.height());
            const QStringList ours = ourDump(font, c, int(tool[0].size()));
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
    const QByteArray bytes = handFont({U'A', U'B'}, 3, 4);
    BootFont font;
    const platform::Result<void> loaded = font.load(bytes);
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    const BootMenuPicture m = drawBootMenu(font, {QStringLiteral("AB"), QStringLiteral("A")}, 1, qRgb(255, 0, 0), QPoint(227, 132), QSize(800, 600));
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
        EXPECT_EQ(bootMenuShownEntries(c.count, c.screenHeight, c.menuY, c.fontHeight), c.shown)
            << c.count << " entries at " << c.menuY << " on " << c.screenHeight;
}

// The list never runs under the timeout bar: a bar below the first band and
// sharing a column with the bands ends the list above its top; anywhere else
// the list is as long as the screen allows.
TEST(BootMenu, ABarAcrossTheListEndsItAboveTheBar)
{
    // 30 entries at (227, 132), font 18 high: bands 28 high, one every 36;
    // bands 160 wide (227 to 386); 13 fit above the screen's bottom.
    struct Case {
        const char* name;
        QRect bar;
        int shown;
    };
    const Case cases[] = {
        {"no bar", QRect(), 13},
        {"across, at 440", QRect(243, 440, 300, 10), 8},      // (440 - 132 - 28) / 36 + 1
        {"across, on a band's bottom", QRect(243, 160 + 36, 300, 10), 2},
        {"across, one above", QRect(243, 160 + 35, 300, 10), 1},
        {"on the first band's bottom", QRect(243, 160, 300, 10), 1},
        {"on the first band", QRect(243, 159, 300, 10), 13},   // not below it: as without
        {"above the menu", QRect(243, 40, 300, 10), 13},
        {"below the list", QRect(243, 592, 300, 8), 13},     // the 13th band ends at 592
        {"on the last band", QRect(243, 590, 300, 10), 12},
        {"right of the bands", QRect(387, 300, 300, 10), 13},
        {"touching the bands' right column", QRect(386, 300, 300, 10), 4},
        {"left of the bands", QRect(0, 300, 227, 10), 13},
        {"touching the bands' left column", QRect(0, 300, 228, 10), 4},
        {"one column wide", QRect(300, 300, 1, 10), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bootMenuShownEntries(30, 600, QPoint(227, 132), 18, 160, c.bar), c.shown) << c.name;
    // A short menu stays whole above a bar below it.
    EXPECT_EQ(bootMenuShownEntries(6, 600, QPoint(227, 132), 18, 160, QRect(243, 440, 300, 10)), 6);
}

// The bar as the boot screen program lays it out from gfxboot.cfg.
TEST(BootMenu, TheBarIsWhereTheBootScreenDrawsIt)
{
    const QSize screen(800, 600);
    struct Case {
        const char* name;
        QPoint at;
        QSize size;
        QRect bar;
    };
    const Case cases[] = {
        {"inside", {243, 440}, {300, 10}, QRect(243, 440, 300, 10)},
        {"past the right edge: cut", {600, 440}, {300, 10}, QRect(600, 440, 200, 10)},
        {"wider than the screen", {0, 440}, {1000, 10}, QRect(0, 440, 800, 10)},
        {"on the bottom edge", {243, 590}, {300, 10}, QRect(243, 590, 300, 10)},
        {"past the bottom edge", {243, 591}, {300, 10}, QRect()},
        {"left of the screen", {-1, 440}, {300, 10}, QRect()},
        {"above the screen", {243, -1}, {300, 10}, QRect()},
        {"right of the screen", {800, 440}, {300, 10}, QRect()},
        {"no width", {243, 440}, {0, 10}, QRect()},
        {"no height", {243, 440}, {300, 0}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bootScreenBar(c.at, c.size, screen), c.bar) << c.name;
}

// The menu's picture ends above a bar across the list, with the selected
// entry on it and the marks of more entries in the first and last band.
TEST(BootMenu, TheMenuPictureEndsAboveABarAcrossTheList)
{
    BootFont font;
    ASSERT_TRUE(font.load(handFont({U'A', U'B'}, 3, 4)));
    ASSERT_EQ(font.height(), 8); // bands 18 high, one every 16 pixels
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("AB");
    ASSERT_EQ(bootMenuBandsWidth(font, titles, 100), 10 + 2 * kBootMenuPadX);
    const QRgb color = qRgb(0, 200, 0);
    // Bands from x 10 to 34; a bar at y 60 across them: (60 - 0 - 18) / 16
    // + 1 = 3 entries, where the screen alone holds 12.
    const QRect across(20, 60, 50, 5);
    const BootMenuPicture m = drawBootMenu(font, titles, 29, color, QPoint(10, 0), QSize(100, 200), across);
    EXPECT_EQ(m.shown, 3);
    EXPECT_EQ(m.first, 27);
    EXPECT_EQ(m.text.height(), 2 * 16 + 8);
    EXPECT_EQ(m.band, QRect(0, 2 * 16, 10 + 2 * kBootMenuPadX, 18));
    EXPECT_LE(m.band.bottom() + 1, across.top());
    ASSERT_EQ(m.marks.height(), 2 * 16 + 18);
    // Beside the bands the bar leaves the list as the screen allows.
    const BootMenuPicture beside = drawBootMenu(font, titles, 29, color, QPoint(10, 0), QSize(100, 200),
                                                QRect(35, 60, 50, 5));
    EXPECT_EQ(beside.shown, (200 - 18) / 16 + 1);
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
        EXPECT_EQ(bootMenuFirstShown(c.first, c.selected, c.shown), c.expected)
            << "from " << c.first << " to " << c.selected << " of " << c.shown;
}

TEST(BootMenu, ATitleIsCutBehindItsLastCharacterThatFits)
{
    BootFont font;
    ASSERT_TRUE(font.load(handFont({U'A', U'B'}, 3, 4))); // every advance is 5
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
        EXPECT_EQ(bootMenuCutTitle(font, QString::fromUtf16(c.title), c.room), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.title).toStdString() << " in " << c.room;
}

TEST(BootMenu, ALongMenuShowsAWindowWithMarksAndCutBands)
{
    BootFont font;
    ASSERT_TRUE(font.load(handFont({U'A', U'B'}, 3, 4)));
    ASSERT_EQ(font.height(), 8); // a band 18 high, one every 16 pixels
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("AB");
    titles[25] = QStringLiteral("ABABABABAB"); // 50 wide, 33 fit
    const QRgb color = qRgb(0, 200, 0);
    // (100 - 0 - 18) / 16 + 1 = 6 entries on a screen 100 high.
    const BootMenuPicture m = drawBootMenu(font, titles, 25, color, QPoint(60, 0), QSize(100, 100));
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
    const BootMenuPicture top = drawBootMenu(font, titles, 0, color, QPoint(60, 0), QSize(100, 100));
    EXPECT_EQ(top.first, 0);
    EXPECT_EQ(top.marks.pixel(4, 6), 0u);
    EXPECT_EQ(top.marks.pixel(4, 90), full);
    EXPECT_TRUE(drawBootMenu(font, titles.mid(0, 6), 5, color, QPoint(60, 0), QSize(100, 100)).marks.isNull());
}

TEST(BootFont, GlyphsPastTheOffsetsReachAreMissing)
{
    // A's glyph (8 bytes) starts 4 bytes before 512 KiB, B's after it: B's
    // 19-bit offset wraps around.
    BootFont font;
    const QByteArray near = handFont({U'A', U'B'}, 3, 4, kBootFontReach - 21 - 4);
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
    const platform::Result<QList<char32_t>> listed = readBootFontCharacters(path);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, QList<char32_t>{U'A'});
}

TEST(BootFont, DamagedFilesAreRefused)
{
    const QByteArray good = handFont({U'A', U'B', U'C'}, 3, 4);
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
