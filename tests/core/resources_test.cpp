// The pictures and the character list compiled into the program.
#include "tests/support/JpegLayout.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Yields an empty array when the resource cannot be opened, the same as for an empty one. Callers
// depend on that: they assert on the bytes, or on a decode that cannot succeed without data.
QByteArray resourceBytes(const QString& name)
{
    QFile f(QStringLiteral(":/res/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// One row of the picture table. The png flag picks both the decoder name and the format checks
// that run after decoding.
struct PictureCase {
    const char* name;
    int width;
    int height;
    bool png;
};

// Each name doubles as the resource name and as the test name suffix, so it must be unique and
// hold only letters, digits or underscores, as googletest demands.
const PictureCase kPictures[] = {
    {"chrome", 946, 638, false},
    {"close21", 30, 20, false},   {"close22", 30, 20, false},
    {"btn101", 101, 28, false},   {"btn102", 101, 28, false},
    {"save1", 101, 28, false},    {"save2", 101, 28, false},
    {"sp1", 88, 24, false},       {"sp2", 88, 24, false},
    {"btn61", 88, 24, false},     {"btn62", 88, 24, false},
    {"btn71", 88, 24, false},     {"btn72", 88, 24, false},
    {"dok1", 68, 24, false},      {"dok2", 68, 24, false},
    {"tip11", 120, 22, false},    {"tip12", 120, 22, false},
    {"tip21", 130, 22, false},    {"tip22", 130, 22, false},
    {"addon1", 101, 28, false},   {"addon2", 101, 28, false},
    {"bar", 100, 10, false},
    {"seltop", 480, 30, true},    {"selcenter", 480, 1, true},  {"selbottom", 480, 40, true},
    {"icon16", 16, 16, true},     {"icon32", 32, 32, true},     {"icon48", 48, 48, true},
    {"icon64", 64, 64, true},     {"icon128", 128, 128, true},  {"icon256", 256, 256, true},
};

class PictureResource : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureResource, HasItsSizeAndFormat)
{
    const PictureCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    const QByteArray bytes = resourceBytes(name);
    // Fatal, so a missing resource is reported as such and not as a decoding failure.
    ASSERT_FALSE(bytes.isEmpty()) << c.name;

    QImage img;
    ASSERT_TRUE(img.loadFromData(bytes, c.png ? "PNG" : "JPEG")) << c.name;
    EXPECT_EQ(img.width(), c.width) << c.name;
    EXPECT_EQ(img.height(), c.height) << c.name;

    if (c.png) {
        // The signature is compared on the raw bytes, independently of what the image decoder
        // accepted.
        EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << c.name;
    } else {
        // The picture controls take any JPEG, but "bar" is written into the
        // theme folder and every JPEG of the program keeps to one layout.
        const JpegLayout layout = readJpegLayout(bytes);
        // The size is checked a second time through the layout reader, so the table, the decoder
        // and that reader must all agree.
        EXPECT_TRUE(layout.bootLoaderReadable()) << c.name;
        EXPECT_EQ(layout.width, c.width) << c.name;
        EXPECT_EQ(layout.height, c.height) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(All, PictureResource, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             // Gives readable test names such as
                             // All/PictureResource.HasItsSizeAndFormat/chrome in place of a
                             // running index.
                             return std::string(info.param.name);
                         });

// Average brightness from 0 (black) to 255 (white). The weights add up to 1, so a plain grey of
// 100 yields 100. The image must have been loaded, because the sum is divided by the pixel count.
double meanLuma(const QImage& img)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
        }
    return sum / (img.width() * img.height());
}

TEST(ButtonPictures, HoverPictureIsLighterThanNormal)
{
    // Order matters in each pair: the normal picture first, the hover picture second.
    const char* pairs[][2] = {{"close21", "close22"}, {"btn101", "btn102"}, {"save1", "save2"},
                              {"sp1", "sp2"},         {"btn61", "btn62"},   {"btn71", "btn72"},
                              {"dok1", "dok2"},       {"tip11", "tip12"},   {"tip21", "tip22"},
                              {"addon1", "addon2"}};
    for (const auto& pair : pairs) {
        QImage normal;
        QImage hover;
        ASSERT_TRUE(normal.loadFromData(resourceBytes(QString::fromUtf8(pair[0]))));
        ASSERT_TRUE(hover.loadFromData(resourceBytes(QString::fromUtf8(pair[1]))));
        // The margin of 8 levels demands a visible difference, beyond rounding or JPEG noise: a
        // normal picture averaging 100 needs a hover picture above 108.
        EXPECT_GT(meanLuma(hover), meanLuma(normal) + 8) << pair[0] << " / " << pair[1];
    }
}

// Compares channel by channel with an inclusive limit, so one channel that is off fails the match.
// Against white with tolerance 12, a channel of 243 passes and 242 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Accepts a range of shades because JPEG shifts colours. Green must exceed red by more than 30,
// which keeps out black and dark greys: (20, 90, 100) passes, (50, 50, 50) does not.
bool darkTeal(const QColor& c)
{
    return c.green() < 150 && c.blue() < 160 && c.red() < 60 && c.green() > c.red() + 30;
}

// The chrome is laid under the window's controls at client (1, 1): its areas
// must sit where the preview, the side panel and the title labels are.
TEST(ChromePicture, AreasLieUnderTheirControls)
{
    QImage img;
    ASSERT_TRUE(img.loadFromData(resourceBytes(QStringLiteral("chrome")), "JPEG"));
    // The check is a plain function pointer, so the lambdas stored in it must stay without
    // captures.
    struct Probe {
        int x;
        int y;
        const char* what;
        bool (*check)(const QColor&);
    };
    const auto white = [](const QColor& c) { return near(c, QColor(255, 255, 255), 12); };
    const auto panel = [](const QColor& c) { return near(c, QColor(246, 245, 241), 10); };
    // Coordinates are picture pixels, one less than client coordinates on both axes. The preview
    // corner at client (6, 34) is picture (5, 33), so the probe at (7, 36) lies just inside it.
    // Row 637 is the last of the 638 rows.
    const Probe probes[] = {
        {400, 16, "title band behind the mouse labels", darkTeal},
        {920, 10, "title band behind the close button", darkTeal},
        {0, 300, "left frame line", darkTeal},
        {942, 300, "right frame line, in the columns the control shows", darkTeal},
        {400, 637, "bottom frame line", darkTeal},
        {7, 36, "near the preview's top-left corner (client 6, 34)", white},
        {802, 630, "near the preview's bottom-right corner", white},
        {400, 300, "middle of the preview", white},
        {808, 300, "dividing line", darkTeal},
        {870, 100, "side panel behind the group boxes", panel},
        {870, 470, "side panel behind the buttons", panel},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(p.check(img.pixelColor(p.x, p.y))) << p.what << " at " << p.x << "," << p.y << ": "
                                                        << img.pixelColor(p.x, p.y).name().toStdString();
}

TEST(DialogPictures, MiddleStripIsWhiteBetweenFrameLines)
{
    QImage img;
    ASSERT_TRUE(img.loadFromData(resourceBytes(QStringLiteral("selcenter")), "PNG"));
    EXPECT_TRUE(darkTeal(img.pixelColor(0, 0)));
    EXPECT_TRUE(darkTeal(img.pixelColor(479, 0)));
    // PNG is lossless, so exact white can be demanded here, without the tolerance the JPEG probes
    // need. Columns 0 and 479 are the frame lines checked above.
    for (int x = 1; x < 479; ++x)
        ASSERT_EQ(img.pixelColor(x, 0), QColor(Qt::white)) << x;
}

TEST(IconPictures, HaveTransparentCornersAndOpaqueMiddle)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage img;
        ASSERT_TRUE(img.loadFromData(resourceBytes(QStringLiteral("icon%1").arg(size)), "PNG"));
        EXPECT_TRUE(img.hasAlphaChannel()) << size;
        EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << size;
        // For size 16 this reads pixel (8, 8).
        EXPECT_EQ(img.pixelColor(size / 2, size / 2).alpha(), 255) << size;
    }
}

// ---- the character list ----------------------------------------------------

class CharacterList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // three-byte BOM having been there and being cut from the text.
        bytes = resourceBytes(QStringLiteral("chs"));
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        text = QString::fromUtf8(bytes.mid(3));
        lines = text.split(QStringLiteral("\r\n"));
    }

    QByteArray bytes;
    QString text;
    QStringList lines;
};

TEST_F(CharacterList, IsUtf8WithCrLfAndNoFinalBreak)
{
    // Invalid bytes decode to U+FFFD, which encodes back to different bytes, so the round trip
    // exposes them.
    EXPECT_EQ(text.toUtf8(), bytes.mid(3)) << "not valid UTF-8";
    EXPECT_EQ(lines.size(), 95);
    EXPECT_FALSE(bytes.endsWith("\n"));
    EXPECT_FALSE(bytes.endsWith("\r"));
    // No lone CR or LF anywhere.
    EXPECT_EQ(bytes.count("\r"), 94);
    // Splitting at CR LF gave 95 lines, hence 94 pairs. With 94 of each character in total, none
    // is left outside a pair.
    EXPECT_EQ(bytes.count("\n"), 94);
}

TEST_F(CharacterList, HanziLinesHoldFortyEachAndThirtyFourAtTheEnd)
{
    ASSERT_EQ(lines.size(), 95);
    // Sizes are taken in code points, not UTF-16 units. 93 lines of 40 and one of 34 make 3754
    // hanzi.
    for (int i = 0; i < 93; ++i)
        EXPECT_EQ(lines[i].toUcs4().size(), 40) << "line " << i + 1;
    EXPECT_EQ(lines[93].toUcs4().size(), 34);
    for (int i = 0; i < 94; ++i)
        for (uint c : lines[i].toUcs4())
            ASSERT_TRUE(c >= 0x4E00 && c <= 0x9FFF) << "line " << i + 1 << " holds U+" << std::hex << c;
}

TEST_F(CharacterList, HoldsLevelOneHanziWithTheKitsThreeChanges)
{
    ASSERT_EQ(lines.size(), 95);
    // Joined without line breaks, so index 40 is the first character of the second line.
    const QList<uint> hanzi = lines.mid(0, 94).join(QString()).toUcs4();
    EXPECT_EQ(hanzi.size(), 3755 - 1);
    EXPECT_EQ(hanzi.first(), uint(U'啊')); // GB 2312 0xB0A1
    EXPECT_EQ(hanzi.last(), uint(U'座'));  // GB 2312 0xD7F9, the last level-1 character
    EXPECT_EQ(hanzi.at(40), uint(U'吧'));  // the first character of line 2

    // The arithmetic behind the totals: three level-1 characters are absent, leaving 3752 distinct
    // ones, and two of those occur twice, giving 3754. Together with the distinct count below,
    // this proves that every other hanzi occurs exactly once.
    EXPECT_EQ(hanzi.count(uint(U'\u78B1')), 2);
    EXPECT_EQ(hanzi.count(uint(U'\u50F3')), 2);
    EXPECT_EQ(hanzi.count(uint(U'\u7877')), 0);
    EXPECT_EQ(hanzi.count(uint(U'\u5088')), 0);
    EXPECT_EQ(hanzi.count(uint(U'\u6070')), 0);

    const QSet<uint> distinct(hanzi.begin(), hanzi.end());
    EXPECT_EQ(distinct.size(), 3755 - 3);
}

TEST_F(CharacterList, LastLineIsTheFortyPunctuationMarks)
{
    ASSERT_EQ(lines.size(), 95);
    EXPECT_EQ(lines[94], QString::fromUtf8("。，、；：？！〔〕〈〉《》「」『』．〖〗【】（）［］｛｝～‖｜∶‘’“”＂＇｀〃"));
    EXPECT_EQ(lines[94].toUcs4().size(), 40);
}

} // namespace
