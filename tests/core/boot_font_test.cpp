// The boot font reader and renderer against the font tool's own fonts and
// dumps, and against damaged files.
#include "core/formats/BootFont.h"
#include "core/pictures/BootMenu.h"
#include "core/platform/Process.h"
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
    const BootMenuPicture m = DrawBootMenu(font, {QStringLiteral("AB"), QStringLiteral("A")}, 1, qRgb(255, 0, 0));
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
