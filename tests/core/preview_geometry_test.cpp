// Preview geometry and the colour value: the conversions between preview
// coordinates and theme pixels, the menu label's box, the timeout bar, the
// two roundings and the colour orders, as tables without a window.
#include "core/formats/BgrColor.h"
#include "core/session/PreviewGeometry.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

ThemeSettings screen(double width, double height)
{
    return settingsForScreen(width, height);
}

TEST(PreviewGeometry, TruncCutsTowardZero)
{
    const struct {
        double v;
        int want;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {9.375, 9},
        {0.5, 0},
        {-0.5, 0},
        {-10.0, -10},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncToInt(c.v), c.want) << c.v;
}

TEST(PreviewGeometry, RoundEvenTakesHalvesToTheEvenNeighbour)
{
    const struct {
        double v;
        double want;
    } cases[] = {
        {14.5, 14},
        {15.5, 16},
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {-3.5, -4},
        {2.4, 2},
        {2.6, 3},
        {-2.6, -3},
        {34.5, 34},
        {35.5, 36},
        {4503599627370495.5, 4503599627370496.0},
    };
    // The same answers whatever rounding mode the floating-point unit is in.
    const int old = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(roundEven(c.v), c.want) << c.v << " in rounding mode " << mode;
    }
    std::fesetround(old);
}

TEST(PreviewGeometry, PositionsConvertBetweenThemeAndPreview)
{
    const struct {
        double width, height;
        QPointF menuTheme, menuPreview;
        QPointF barTheme, barPreview;
    } cases[] = {
        {800, 600, {227, 132}, {240, 171}, {244, 440}, {250, 474}},
        {1024, 768, {227, 132}, {188.8125, 141.03125}, {244, 440}, {196.625, 377.75}},
        {800, 600, {92, 144}, {105, 183}, {100, 100}, {106, 134}},
        {1024, 768, {0, 0}, {11.46875, 37.90625}, {0, 0}, {6, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " menu " << c.menuTheme.x());
        ThemeSettings s = screen(c.width, c.height);
        EXPECT_EQ(menuPositionFromTheme(c.menuTheme, s), c.menuPreview);
        EXPECT_EQ(barPositionFromTheme(c.barTheme, s), c.barPreview);
        s.menuX = c.menuPreview.x();
        s.menuY = c.menuPreview.y();
        s.timeoutBarX = c.barPreview.x();
        s.timeoutBarY = c.barPreview.y();
        EXPECT_EQ(menuPositionToTheme(s), c.menuTheme);
        EXPECT_EQ(barPositionToTheme(s), c.barTheme);
    }
}

TEST(PreviewGeometry, ClientPointsForTitleAndReadout)
{
    const struct {
        double width, height;
        QPoint client, title, readout;
    } cases[] = {
        // The title and the read-out both name the picture pixel under the
        // mouse; the read-out scales it to the boot screen.
        {800, 600, {406, 334}, {400, 300}, {400, 300}},
        {1024, 768, {406, 334}, {400, 300}, {512, 384}},
        {800, 600, {6, 34}, {0, 0}, {0, 0}},
        {1024, 768, {805, 633}, {799, 599}, {1022, 766}},
        {800, 600, {0, 40}, {-6, 6}, {-6, 6}},
        {1024, 768, {3, 25}, {-3, -9}, {-3, -11}}, // -3.84 and -11.52 are cut toward zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " (" << c.client.x() << "," << c.client.y() << ")");
        const ThemeSettings s = screen(c.width, c.height);
        EXPECT_EQ(titlePointFromClient(c.client, s), c.title);
        EXPECT_EQ(mouseReadout(c.client, s), c.readout);
    }
}

TEST(PreviewGeometry, TimeoutBarRectangleAndDragLimits)
{
    ThemeSettings s = screen(800, 600);
    s.timeoutBarX = 245.7;
    s.timeoutBarY = 491.2;
    s.timeoutBarWidth = 300;
    s.timeoutBarHeight = 10;
    EXPECT_EQ(barRect(s), QRect(245, 491, 300, 10));
    s.customWidth = 1024;
    s.customHeight = 768;
    EXPECT_EQ(barRect(s), QRect(245, 491, 234, 7));

    // While dragging, TimeoutBarX and TimeoutBarY hold the grab offset; the
    // left stays within 6 to 6 + 800 - 300, the top within 34 to below 634 - 10.
    s.timeoutBarX = 10;
    s.timeoutBarY = 5;
    const struct {
        int screen;
        std::optional<int> left, top;
    } moves[] = {
        {15, std::nullopt, std::nullopt}, {16, 6, std::nullopt},           {38, 28, std::nullopt},
        {39, 29, 34},                     {515, 505, 510},                 {516, std::nullopt, 511},
        {628, std::nullopt, 623},         {629, std::nullopt, std::nullopt},
    };
    for (const auto& m : moves) {
        EXPECT_EQ(barDragLeft(m.screen, s), m.left) << m.screen;
        EXPECT_EQ(barDragTop(m.screen, s), m.top) << m.screen;
    }
}

TEST(PreviewGeometry, MenuLabelBox)
{
    const struct {
        double width, height;
        double fontSize, titles;
        QRect rect;
        int points;
    } cases[] = {
        // P = 16: 22 * 16 * 800 / W; Round(12000 / H + 16) per title.
        {800, 600, 12, 5, {235, 188, 352, 180}, 12},
        {1024, 768, 12, 5, {235, 188, 275, 160}, 9},
        {800, 600, 15, 3, {235, 188, 440, 120}, 15},
        // P = Round(14.5) = 14, height Round(34.5) = 34; P = Round(15.5) = 16, Round(35.5) = 36.
        {800, 600, 10.875, 2, {235, 188, 308, 68}, 10},
        {800, 600, 11.625, 2, {235, 188, 352, 72}, 11},
        {1024, 768, 10.875, 1, {235, 188, 240, 30}, 8}, // 240.625 and Round(15.625 + 14.5)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " size " << c.fontSize);
        ThemeSettings s = screen(c.width, c.height);
        s.menuX = 235.9;
        s.menuY = 188.2;
        s.menuFontSize = c.fontSize;
        s.menuTitleCount = c.titles;
        const MenuLabelBox box = menuLabelLayout(s);
        EXPECT_EQ(box.x, 235.9);
        EXPECT_EQ(box.y, 188.2);
        EXPECT_EQ(box.rect(), c.rect);
        EXPECT_EQ(box.size(), c.rect.size());
        EXPECT_EQ(box.points, c.points);
    }
}

TEST(PreviewGeometry, SelectionBandOnThePreview)
{
    const struct {
        double width, height;
        QPoint label;
        QRect band, want;
    } cases[] = {
        // 800x600: boot pixels are preview pixels; the band starts 7 and 5 outside the text.
        {800, 600, {240, 150}, {0, 0, 120, 26}, {233, 145, 120, 26}},
        {800, 600, {240, 150}, {0, 52, 120, 26}, {233, 197, 120, 26}},
        // 1024x768 shrinks by 0.78125: 7 and 5 become 5.47 and 3.91, cut toward zero.
        {1024, 768, {240, 150}, {0, 52, 120, 26}, {234, 186, 94, 20}},
        // A band thinner than a preview pixel keeps one pixel.
        {1024, 768, {10, 10}, {0, 0, 1, 1}, {4, 6, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " band " << c.band.y());
        EXPECT_EQ(menuBandRect(c.label, c.band, screen(c.width, c.height)), c.want);
    }
}

TEST(ColourValue, OrdersAndStrings)
{
    const struct {
        int r, g, b;
        const char* memory;   // "0x" + BBGGRR
        const char* fileHex;  // RRGGBB
        quint32 argb;
    } cases[] = {
        {255, 0, 0, "0x0000FF", "FF0000", 0xFFFF0000u},
        {0, 0, 255, "0xFF0000", "0000FF", 0xFF0000FFu},
        {0x12, 0x34, 0x56, "0x563412", "123456", 0xFF123456u},
        {255, 255, 255, "0xFFFFFF", "FFFFFF", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        const BgrColor colour = BgrColor::fromQColor(QColor(c.r, c.g, c.b));
        EXPECT_EQ(colour, BgrColor::fromRgb(c.r, c.g, c.b));
        EXPECT_EQ(colour.toHexString(), QString::fromLatin1(c.memory));
        EXPECT_EQ(colour.swappedHexDigits(), QString::fromLatin1(c.fileHex));
        EXPECT_EQ(colour.opaqueArgb(), c.argb);
        EXPECT_EQ(colour.toQColor(), QColor(c.r, c.g, c.b));
        EXPECT_EQ(BgrColor::fromHexString(QString::fromLatin1(c.memory)), colour);
        // gfxboot.cfg holds RRGGBB: read as digits and swapped, it is the colour.
        const std::optional<BgrColor> file = BgrColor::fromHexDigits(QString::fromLatin1(c.fileHex));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->swappedHexDigits(), QString::fromLatin1(c.memory).mid(2));
    }

    // A colour string may be decimal; digits of the file are always hexadecimal.
    EXPECT_EQ(BgrColor::fromHexString(QStringLiteral("255")), BgrColor(255));
    EXPECT_EQ(BgrColor::fromHexDigits(QStringLiteral("255")), BgrColor(0x255));
    EXPECT_EQ(BgrColor::fromHexString(QString()), BgrColor());
    EXPECT_FALSE(BgrColor::fromHexString(QStringLiteral("red")));
    EXPECT_FALSE(BgrColor::fromHexDigits(QString()));
    const platform::Result<QColor> invalid = qColorFromHexString(QStringLiteral("0x12zz"));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), QStringLiteral("“0x12zz”不是有效的整数。"));
    const platform::Result<QColor> red = qColorFromHexString(QStringLiteral("0x0000FF"));
    ASSERT_TRUE(red) << qPrintable(red.error());
    EXPECT_EQ(red.value(), QColor(255, 0, 0));
}

} // namespace
