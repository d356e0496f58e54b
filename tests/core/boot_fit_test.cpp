// Fitting a theme to the boot loader: the boot font's characters within the
// 19-bit reach of its table (titles first), and the background's JPEG
// quality within the 1 MiB the loader reads.
#include "core/formats/BootFont.h"
#include "core/formats/BootFontBuilder.h"
#include "core/pictures/JpegCodec.h"
#include "core/session/BootFontFit.h"
#include "core/session/BootLimits.h"
#include "core/session/FontFile.h"
#include "core/session/PictureFit.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Glyphs of the given codes, each of `bytes` bytes of data.
QList<RenderedBootGlyph> renderedGlyphs(const QList<std::pair<char32_t, int>>& codesAndSizes)
{
    QList<RenderedBootGlyph> out;
    for (const auto& [code, bytes] : codesAndSizes)
        out.append({code, 0, 1, QByteArray(bytes, '\x01')});
    return out;
}

// The sample kit's titles (tools/samplekit): full-width brackets and
// lenticular brackets, which lie at the top of the code range.
const QString kKitTitles = QStringLiteral("【01】运行 Kestovan Win10PE 精简版（新机型）\r\n\r\n"
                                          "【02】运行 Kestovan Win2003PE 增强版（旧机型）\r\n\r\n"
                                          "【03】从本地硬盘启动系统\r\n\r\n【04】重新启动计算机\r\n\r\n");

// A photo-like picture that compresses badly: gradients under noise.
QImage photoLike(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The multiplication wraps modulo 2^32, which is well defined for unsigned values, so
            // one seed gives the same picture on every run. The noise is taken from the top six
            // bits because the low bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 26) - 32; // -32..31
            // The noise is added to red and green and taken from blue. Without the clamp a sum
            // such as 0 - 32 at the left edge would wrap around to 224.
            line[x] = qRgb(std::clamp(x * 255 / w + n, 0, 255), std::clamp(y * 255 / h + n, 0, 255),
                           std::clamp((x + y) * 255 / (w + h) - n, 0, 255));
        }
    }
    return img;
}

} // namespace

// ---- the rule, on glyphs of chosen sizes ----

TEST(FitBootFont, OptionalCharactersGiveWayFromTheTopOfTheCodeRange)
{
    constexpr int kBig = 100'000; // five of these pass 512 KiB
    // The three lists of the fit are compared element by element, so the expected codes stand in
    // ascending order even where characters give way highest first: {0x4E04, 0x4E05}, not the
    // reverse.
    struct Case {
        const char* what;
        QList<std::pair<char32_t, int>> glyphs;
        QList<char32_t> needed;
        QList<char32_t> keep;
        QList<char32_t> leftOut;
        QList<char32_t> unreachableNeeded;
    };
    // What counts is where a glyph starts, not where it ends; the start must lie below 524,288. In
    // the second case 0xFF08 would start past 600,000 behind six big glyphs and lands just past
    // 500,000 once 0x4E05 is gone. In the fourth, dropping 0x4E05 alone still leaves 0x4E06 past
    // 525,000, so 0x4E04 goes too. In the fifth, 0x4E01 starts near 300,000 and stays, although
    // its data ends past 600,000.
    const Case cases[] = {
        {"everything fits: nothing is given up",
         {{'A', 10}, {0x4E00, kBig}, {0xFF08, 10}}, {'A', 0xFF08}, {'A', 0x4E00, 0xFF08}, {}, {}},
        {"a needed character at the top: optional ones below it give way, highest first",
         {{'A', 10}, {0x4E00, kBig}, {0x4E01, kBig}, {0x4E02, kBig}, {0x4E03, kBig}, {0x4E04, kBig},
          {0x4E05, kBig}, {0xFF08, 10}},
         {'A', 0xFF08},
         {'A', 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4E04, 0xFF08},
         {0x4E05},
         {}},
        {"a needed character in the middle: the optional one above it goes first",
         {{'A', 10}, {0x4E00, kBig}, {0x4E01, kBig}, {0x4E02, kBig}, {0x4E03, kBig}, {0x4E04, kBig},
          {0x4E05, kBig}, {0x4E06, kBig}},
         {'A', 0x4E05},
         {'A', 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4E04, 0x4E05},
         {0x4E06},
         {}},
        {"a needed character that no longer fits behind the optional ones below it: they go, highest first",
         {{'A', 10}, {0x4E00, 105'000}, {0x4E01, 105'000}, {0x4E02, 105'000}, {0x4E03, 105'000},
          {0x4E04, 105'000}, {0x4E05, 30'000}, {0x4E06, kBig}},
         {'A', 0x4E06},
         {'A', 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4E06},
         {0x4E04, 0x4E05},
         {}},
        {"optional glyphs past the reach are never written",
         {{'A', 10}, {0x4E00, 300'000}, {0x4E01, 300'000}, {0x4E02, 10}},
         {'A'},
         {'A', 0x4E00, 0x4E01},
         {0x4E02},
         {}},
        {"needed glyphs alone beyond the reach: the ones past it are named",
         {{'A', 300'000}, {'B', 300'000}, {'C', 10}},
         {'A', 'B', 'C'},
         {'A', 'B'},
         {},
         {'C'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RenderedBootGlyph> glyphs = renderedGlyphs(c.glyphs);
        const BootFontFit fit = fitBootFont(glyphs, c.needed);
        EXPECT_EQ(fit.keep, c.keep);
        EXPECT_EQ(fit.leftOut, c.leftOut);
        EXPECT_EQ(fit.unreachableNeeded, c.unreachableNeeded);
        // Checks the rule itself, apart from the expected lists: a kept glyph's offset has to be
        // expressible in 19 bits, so 524,287 is the last start allowed.
        for (const qint64 at : glyphOffsets(glyphs, fit.keep))
            EXPECT_LT(at, kBootFontReach);
    }
}

TEST(FitBootFont, AssembledFontReadsBackWithEveryKeptGlyphReachable)
{
    // Real glyph data: a fitted font assembled from a rendered one reads
    // back whole, its offsets as the rule computed them.
    const FoundFontFile face = findFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    ASSERT_FALSE(face.isEmpty()) << "fonts-wqy-zenhei is needed";
    const platform::Result<BuiltBootFont> built = buildMenuBootFont(face, 24, false, kKitTitles);
    ASSERT_TRUE(built) << built.error().toStdString();
    BootFont font;
    ASSERT_TRUE(font.load(built->bytes));
    EXPECT_TRUE(font.unreachable().isEmpty());
    // At this size the full character list does not fit. Without this check the test could pass on
    // a font that never needed fitting.
    EXPECT_FALSE(built->leftOut.isEmpty());
    EXPECT_LE(built->bytes.size(), kBootFontReach + 4096); // at most the last glyph past the reach
}

// Every size the font dialog offers for a scalable face: every character the
// boot screen needs (the titles', the countdown's digits, printable ASCII)
// is drawable, and what is given up is named.
TEST(FitBootFont, EveryMenuSizeOfTheFontDialogKeepsTheTitlesReachable)
{
    const FoundFontFile face = findFontFile(QStringLiteral("WenQuanYi Zen Hei"));
    ASSERT_FALSE(face.isEmpty()) << "fonts-wqy-zenhei is needed";
    const QList<char32_t> needed = bootScreenCharacters(kKitTitles);
    for (const int size : QFontDatabase::standardSizes()) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << " pt" << (bold ? " bold" : ""));
            const platform::Result<BuiltBootFont> built = buildMenuBootFont(face, size, bold, kKitTitles);
            ASSERT_TRUE(built) << built.error().toStdString();
            BootFont font;
            ASSERT_TRUE(font.load(built->bytes));
            EXPECT_TRUE(font.unreachable().isEmpty());
            for (const char32_t c : needed) {
                // A character the face itself lacks cannot be in the font, so presence is asked
                // only of the others. The check after this one makes no such exception: a needed
                // character may not be given up for reach.
                if (!built->missing.contains(c)) {
                    EXPECT_TRUE(font.contains(c)) << std::hex << uint(c);
                }
                EXPECT_FALSE(built->leftOut.contains(c)) << std::hex << uint(c);
            }
            // Stricter than the loop above where the titles are concerned: a title character that
            // the face lacks fails here too.
            EXPECT_TRUE(font.missing(kKitTitles).isEmpty());
            if (!bold)
                std::printf("%2d pt: font %7lld bytes, %4lld characters, %4lld given up\n", size,
                            qlonglong(built->bytes.size()), qlonglong(font.count()), qlonglong(built->leftOut.size()));
        }
    }
}

// ---- the picture's quality ----

TEST(FitJpegQuality, HighestQualityWithinTheRoomInAFewEncodes)
{
    const QImage photo = photoLike(1024, 768, 7);
    const platform::Result<QByteArray> usual = encodeJpeg(photo, kUsualBackgroundQuality);
    ASSERT_TRUE(usual);
    for (const double share : {0.9, 0.6, 0.35, 0.2, 0.08}) {
        const qint64 room = qint64(usual->size() * share);
        SCOPED_TRACE(testing::Message() << "room " << room);
        // The size already measured at the usual quality is handed in with that quality. Each room
        // is a fraction of that size, so the usual encoding never fits and another quality has to
        // be found.
        const JpegFit fit = fitJpegQuality(photo, room, kUsualBackgroundQuality, usual->size());
        // Quality 0 means that nothing fits, as the end of this test shows, so the checks of the
        // bytes make sense only above it.
        ASSERT_GT(fit.quality, 0);
        EXPECT_LE(fit.encodes, kMaxFitEncodes);
        EXPECT_LE(fit.bytes.size(), room);
        EXPECT_TRUE(jpegFitsBootLoader(fit.bytes)) << jpegFitsBootLoader(fit.bytes).error().toStdString();
        // Close to the best: three qualities higher no longer fits.
        const platform::Result<QByteArray> higher = encodeJpeg(photo, std::min(fit.quality + 3, 100));
        // Quality ends at 100, hence the cap. As long as size grows with quality, a miss three
        // steps higher puts the result at most two steps below the best.
        ASSERT_TRUE(higher);
        EXPECT_GT(higher->size(), room) << "quality " << fit.quality;
        std::printf("room %7lld: quality %3d, %7lld bytes, %d encodes\n", qlonglong(room), fit.quality,
                    qlonglong(fit.bytes.size()), fit.encodes);
    }
    // A room not even the lowest quality fits: none.
    const JpegFit none = fitJpegQuality(photo, 2000, kUsualBackgroundQuality, usual->size());
    EXPECT_EQ(none.quality, 0);
    EXPECT_LE(none.encodes, kMaxFitEncodes);
}

TEST(BootLimits, RoomOfAMemberKeepsTheArchiveWithinTheBuffer)
{
    // Two of the sizes are odd on purpose of the padding: in the archive 40,001 bytes take 40,002
    // and 999 take 1,000, and the room has to allow for that.
    QList<PackedMember> members{{QStringLiteral("init"), 40'001}, {QStringLiteral("back.jpg"), 900'000},
                                {QStringLiteral("16x16.fnt"), 520'000}, {QStringLiteral("bar.jpg"), 999}};
    const qint64 room = memberRoom(members, 1);
    members[1].size = room;
    EXPECT_LE(cpioBinArchiveSize(members), kBootArchiveMaxBytes);
    // Two bytes more, not one: the binary cpio format pads a member's data to an even length, so
    // after an odd room a single extra byte would only replace the padding and leave the archive's
    // size unchanged.
    members[1].size = room + 2;
    EXPECT_GT(cpioBinArchiveSize(members), kBootArchiveMaxBytes);
}

TEST(BootLimits, BudgetLineSaysSizeAndReach)
{
    struct Case {
        qint64 bytes;
        bool optimise;
        qsizetype unreachable;
        const char* text;
        bool warn;
    };
    // 700,000 / 1024 is 683.6 and 1,200,000 / 1024 is 1171.9, so the expected figures are rounded,
    // not cut off. Excess size warns only when the picture will not be compressed; unreachable
    // characters warn even when the size fits.
    const Case cases[] = {
        {700'000, false, 0, "≈684/1024 KiB\n标题完整", false},
        {1'200'000, false, 0, "≈1172/1024 KiB\n超出，标题完整", true},
        {1'200'000, true, 0, "≈1172/1024 KiB\n将压缩，标题完整", false},
        {700'000, true, 2, "≈684/1024 KiB\n2 字不可达", true},
    };
    for (const Case& c : cases) {
        const ArchiveBudget b = describeArchiveBudget(c.bytes, c.optimise, c.unreachable);
        EXPECT_EQ(b.text, QString::fromUtf8(c.text));
        EXPECT_EQ(b.warn, c.warn) << c.text;
        EXPECT_TRUE(b.tip.contains(QStringLiteral("1,048,576"))) << b.tip.toStdString();
    }
}
