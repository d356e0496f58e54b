// gfxboot.cfg: conversions between the file and ThemeSettings, the section
// check, number and colour forms, on real files in temporary folders.
#include "core/formats/ThemeConfig.h"
#include "core/session/CaseFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cmath>
#include "textfiles.h"

#include <gtest/gtest.h>

namespace {

QString cfgValue(const QString& file, const char* key)
{
    return cfgReadString(file, QStringLiteral("Config"), QString::fromLatin1(key), QStringLiteral("<none>"));
}

// GoogleTest builds a new fixture object for each test, so each gets its own empty folder, deleted
// with its contents when the object goes.
class ThemeConfigTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a path in a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name = "gfxboot.cfg") const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST(NumberFormTest, FormatAndParse)
{
    // Numbers are written with at most 15 significant digits, which hides binary noise: 0.1 + 0.2
    // is really 0.30000000000000004 and comes out as 0.3. Negative zero loses its sign, and
    // exponents have a capital E without plus sign or padding.
    const struct {
        double value;
        const char* text;
    } formats[] = {
        {227, "227"},
        {226.56, "226.56"},
        {1.0 / 3, "0.333333333333333"},
        {185.34375, "185.34375"},
        {-18.5, "-18.5"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e20, "1E20"},
        {123456789012345678.0, "1.23456789012346E17"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(formatNumber(f.value), QString::fromLatin1(f.text)) << f.text;

    // The whole text has to be a finite number, apart from blanks around it: "12px", "inf" and
    // "nan" are refused. "1,5" is refused here while 226,56 is read further down under a German
    // locale, so the outcome for a comma depends on the default locale.
    const struct {
        const char* text;
        bool ok;
        double value;
    } parses[] = {
        {"227", true, 227}, {" 226.56 ", true, 226.56}, {"-3", true, -3}, {"1e3", true, 1000},
        {"", false, 0},     {"abc", false, 0},          {"12px", false, 0}, {"inf", false, 0},
        {"nan", false, 0},  {"1,5", false, 0},
    };
    for (const auto& p : parses) {
        // None of the expected values is -1, so a parse that reports success without storing its
        // result is caught.
        double v = -1;
        EXPECT_EQ(parseNumber(QString::fromLatin1(p.text), &v), p.ok) << p.text;
        if (p.ok) {
            EXPECT_EQ(v, p.value) << p.text;
        }
    }

    // A file written where the decimal separator is a comma still reads, and
    // numbers are still written with a dot.
    const QLocale saved;
    // setDefault acts on the whole process, so it also reaches the parser, which is given no
    // locale of its own.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double v = 0;
    EXPECT_TRUE(parseNumber(QStringLiteral("226,56"), &v));
    EXPECT_EQ(v, 226.56);
    EXPECT_TRUE(parseNumber(QStringLiteral("226.56"), &v));
    EXPECT_EQ(v, 226.56);
    EXPECT_EQ(formatNumber(226.56), QStringLiteral("226.56"));
    // The checks since the switch are EXPECT and not ASSERT, so a failed one still gets here;
    // otherwise later tests in this process would run with the German default.
    QLocale::setDefault(saved);
}

TEST(ColourTest, SwapAndRead)
{
    // The number is read as hexadecimal with or without the prefix, and its low three bytes come
    // back in reverse order, as six digits without prefix. For 0x12345678 the 12 is dropped and 34
    // 56 78 becomes 785634; 0x1 counts as 000001 and gives 010000.
    const struct {
        const char* text;
        const char* swapped; // nullptr: not a hexadecimal number
    } swaps[] = {
        {"0x0000FF", "FF0000"}, {"0xff0000", "0000FF"}, {"0X00ff00", "00FF00"}, {"0x12345678", "785634"},
        {"FF", "FF0000"},       {"0x1", "010000"},      {"", nullptr},          {"0x", nullptr},
        {"blue", nullptr},      {"0xGG0000", nullptr},
    };
    for (const auto& c : swaps) {
        // Starts as true so that a refusal has to clear it.
        bool ok = true;
        const QString got = swapColorHex(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.swapped != nullptr) << c.text;
        if (c.swapped) {
            EXPECT_EQ(got, QString::fromLatin1(c.swapped)) << c.text;
        }
    }

    // Unlike the swap, this reader keeps the byte order, takes empty or blank text as 0, and reads
    // digits without prefix as decimal: "255" is 255, not 0x255.
    const struct {
        const char* text;
        bool ok;
        quint32 value;
    } colours[] = {
        {"", true, 0},           {"   ", true, 0},  {"0xffffff", true, 16777215}, {"0x0000FF", true, 255},
        {"0XFF0000", true, 0xFF0000}, {"255", true, 255}, {"red", false, 0},      {"0x12zz", false, 0},
    };
    for (const auto& c : colours) {
        // A value that is not 0, so the rows for empty and blank text prove that 0 is really
        // stored.
        quint32 v = 12345;
        EXPECT_EQ(colorFromHexString(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(ThemeConfigTest, PositionsConvertBothWays)
{
    const struct {
        double width, height, menuX, menuY;
    } cases[] = {
        {800, 600, 240, 171},
        {1024, 768, 188.8125, 141.03125},
    };
    // Worked for 1024 x 768: 227 + 7 = 234, times 800 / 1024 = 182.8125, plus 6 = 188.8125; and
    // 132 + 5 = 137, times 600 / 768 = 107.03125, plus 34 = 141.03125. The 7 and 5 go in before
    // the scale and the 6 and 34 after it. The 800 x 600 row sees only the sums 13 and 39, so it
    // can't tell a wrong order.
    for (const auto& c : cases) {
        writeBytes(path(), "[Config]\r\nmenu_start_x=227\r\nmenu_start_y=132\r\ntimeout_bar_x=244\r\n"
                           "timeout_bar_Y=520\r\ntimeout_bar_width=300\r\n");
        ThemeSettings s = settingsForScreen(c.width, c.height);
        ASSERT_TRUE(loadThemeConfig(s, path()));
        EXPECT_EQ(s.menuX, c.menuX) << c.width;
        EXPECT_EQ(s.menuY, c.menuY) << c.width;
        // The bar gets only the outer offsets: 244 on a width of 1024 becomes 190.625 + 6 =
        // 196.625. Both scales are 0.78125, exact in binary, which is why plain equality holds
        // here and the saved texts return to whole numbers.
        EXPECT_EQ(s.timeoutBarX, 244 * 800 / c.width + 6) << c.width;
        EXPECT_EQ(s.timeoutBarY, 520 * 600 / c.height + 34) << c.width;
        ASSERT_TRUE(saveThemeConfig(s, path()));
        EXPECT_EQ(cfgValue(path(), "menu_start_x"), QStringLiteral("227")) << c.width;
        EXPECT_EQ(cfgValue(path(), "menu_start_y"), QStringLiteral("132")) << c.width;
        EXPECT_EQ(cfgValue(path(), "timeout_bar_x"), QStringLiteral("244")) << c.width;
        EXPECT_EQ(cfgValue(path(), "timeout_bar_Y"), QStringLiteral("520")) << c.width;
        // These two keys were not in the file; the save adds them from the screen size the
        // settings were made for.
        EXPECT_EQ(cfgValue(path(), "custom_width"), formatNumber(c.width));
        EXPECT_EQ(cfgValue(path(), "custom_height"), formatNumber(c.height));
    }
}

TEST_F(ThemeConfigTest, KitFileLoadSaveKeepsTheRestOfTheFile)
{
    const QByteArray original = readBytes(fixture("gfxboot.cfg"));
    writeBytes(path(), original);
    ThemeSettings s = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(s, path()));
    EXPECT_EQ(readBytes(path()), original); // first bracketed text is [Config]: no rewrite
    EXPECT_EQ(s.menuX, 240);
    EXPECT_EQ(s.menuY, 171);
    EXPECT_EQ(s.menuTextColor, QStringLiteral("0x0000FF")); // red, file order FF0000
    EXPECT_EQ(s.menuFont, u8("黑体"));
    // The load puts the same font name and size in the AtLoad fields as in the plain ones.
    EXPECT_EQ(s.menuFontAtLoad, u8("黑体"));
    EXPECT_EQ(s.menuFontSize, 12);
    EXPECT_EQ(s.menuFontSizeAtLoad, 12);
    EXPECT_EQ(s.fontColor, QStringLiteral("0xFFFFFF"));
    EXPECT_EQ(s.waterX, 600);
    EXPECT_EQ(s.waterY, 560);
    EXPECT_EQ(s.timeoutBarX, 250);
    EXPECT_EQ(s.timeoutBarY, 554);
    EXPECT_EQ(s.timeoutBarWidth, 300);
    EXPECT_EQ(s.timeoutBarHeight, 12);

    ASSERT_TRUE(saveThemeConfig(s, path()));
    // Known keys keep their lines, the four new ones follow the last key line
    // of [Config], and everything else stays byte for byte.
    QByteArray expected = original;
    // The digit position is worked out by the save: the bar's 244 + 300 + 15 gives 559, on the
    // bar's own y of 520. If the fixture lost its timeout_bar_height line, this replace would do
    // nothing and the comparison would fail.
    expected.replace("timeout_bar_height=12\r\n",
                     "timeout_bar_height=12\r\ncustom_width=800\r\ncustom_height=600\r\n"
                     "timeout_digit_x=559\r\ntimeout_digit_y=520\r\n");
    EXPECT_EQ(readBytes(path()), expected);
    // Hidden files are listed too, so a temporary file left behind by the save would show.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("gfxboot.cfg")});
}

TEST_F(ThemeConfigTest, MissingAndEmptyKeys)
{
    // Each kind of bad value has its own outcome: a size that is no number falls back to 12, an
    // empty font name stays empty, and a colour that is no number is passed on as text.
    writeBytes(path(), "[Config]\r\nfont_size=abc\r\nmenu_font=\r\nmenu_text_normal=blue\r\n");
    ThemeSettings s = settingsForScreen(800, 600);
    s.waterX = 33;
    s.waterY = 44;
    // These stand in for the missing bar keys and are taken as file positions, so the load still
    // adds the offsets: 10 + 6 = 16 and 20 + 34 = 54. The water position and the bar width come
    // through unchanged.
    s.timeoutBarX = 10;
    s.timeoutBarY = 20;
    s.timeoutBarWidth = 280;
    ASSERT_TRUE(loadThemeConfig(s, path()));
    EXPECT_EQ(s.menuFontSize, 12);
    EXPECT_EQ(s.menuFont, QString());
    EXPECT_EQ(s.menuTextColor, QStringLiteral("blue"));
    EXPECT_EQ(s.fontColor, QStringLiteral("0xFFFFFF"));
    EXPECT_EQ(s.menuX, 240); // defaults 227 and 132
    EXPECT_EQ(s.menuY, 171);
    EXPECT_EQ(s.waterX, 33);
    EXPECT_EQ(s.waterY, 44);
    EXPECT_EQ(s.timeoutBarX, 16); // the current value, converted
    EXPECT_EQ(s.timeoutBarY, 54);
    EXPECT_EQ(s.timeoutBarWidth, 280);

    writeBytes(path(), "[Config]\r\nfont_size=\r\nmenu_text_normal=\r\n");
    ThemeSettings e = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(e, path()));
    EXPECT_EQ(e.menuFontSize, 12);
    // Here the menu_font key is absent, not empty, so the default face applies; an absent key and
    // an empty one must stay distinct.
    EXPECT_EQ(e.menuFont, u8("黑体"));
    EXPECT_EQ(e.menuTextColor, QString());

    // A colour that is no number stops the save after the menu position.
    writeBytes(path(), "[Config]\r\nmenu_start_x=1\r\n");
    const platform::Result<void> colourless = saveThemeConfig(s, path());
    ASSERT_FALSE(colourless);
    EXPECT_EQ(colourless.error(), QStringLiteral("“%1”不是有效的整数。").arg(s.menuTextColor));
    // The position in the settings, 240 and 171, is already stored as 227 and 132 when the colour
    // is refused. Keys reach the file in a fixed order, and an error does not take back those
    // written before it.
    EXPECT_EQ(readBytes(path()), QByteArray("[Config]\r\nmenu_start_x=227\r\nmenu_start_y=132\r\n"));
}

TEST_F(ThemeConfigTest, BlankOrMissingFileGivesTheLayoutDefaultsAndSaves)
{
    // Blanks, line ends and the control character 0x01 together still count as a blank file.
    const QByteArray blank(" \r\n\t\r\n\x01\n");
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "blank file" : "no file");
        // The save at the end of the first round leaves a file, so it is removed before the next
        // one.
        QFile::remove(path());
        if (present)
            writeBytes(path(), blank);
        ThemeSettings s = settingsForScreen(800, 600);
        ASSERT_TRUE(loadThemeConfig(s, path()));
        // Loading alone neither creates a missing file nor adds a header to a blank one; that is
        // left to the save.
        EXPECT_EQ(QFile::exists(path()), present);
        if (present) {
            EXPECT_EQ(readBytes(path()), blank);
        }
        EXPECT_EQ(s.menuX, 240);
        EXPECT_EQ(s.menuY, 171);
        EXPECT_EQ(s.menuFont, u8("黑体"));
        EXPECT_EQ(s.menuFontSize, 12);
        EXPECT_EQ(s.menuTextColor, QStringLiteral("0xFFFFFF"));
        EXPECT_EQ(s.fontColor, QStringLiteral("0xFFFFFF"));
        // The timeout bar where the kit's layout puts it (243, 440 on the picture).
        EXPECT_EQ(s.timeoutBarX, 249);
        EXPECT_EQ(s.timeoutBarY, 474);
        EXPECT_EQ(s.timeoutBarWidth, 300);
        EXPECT_EQ(s.timeoutBarHeight, 10);

        ASSERT_TRUE(saveThemeConfig(s, path()));
        EXPECT_EQ(cfgValue(path(), "menu_start_x"), QStringLiteral("227"));
        // White reads the same in either byte order, so this value does not exercise the swap.
        EXPECT_EQ(cfgValue(path(), "menu_text_normal"), QStringLiteral("0xFFFFFF"));
        EXPECT_EQ(cfgValue(path(), "timeout_bar_x"), QStringLiteral("243"));
        EXPECT_EQ(cfgValue(path(), "timeout_bar_Y"), QStringLiteral("440"));
    }

    // A bigger screen: the same place on it.
    QFile::remove(path());
    ThemeSettings big = settingsForScreen(1024, 768);
    ASSERT_TRUE(loadThemeConfig(big, path()));
    // The bar's position is held on the 800 x 600 preview and stays the same, but its width is
    // held in screen pixels and grows: 300 * 1024 / 800 = 384. The comparisons allow for rounding,
    // because a ratio such as 1024 / 800 = 1.28 has no exact binary form.
    EXPECT_DOUBLE_EQ(big.timeoutBarX, 249);
    EXPECT_DOUBLE_EQ(big.timeoutBarY, 474);
    EXPECT_DOUBLE_EQ(big.timeoutBarWidth, 384);
}

TEST_F(ThemeConfigTest, Utf16FileIsRefusedAndLeftAlone)
{
    const QString text = QStringLiteral("[Config]\r\nmenu_start_x=100\r\nmenu_font=") + u8("宋体") + QStringLiteral("\r\n");
    // Three forms of the same text: little-endian with its mark, big-endian with its mark, and
    // little-endian with no mark, which can be told only from the bytes themselves.
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    QByteArray bare;
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
        bare += char(c.unicode() & 0xFF);
        bare += char(c.unicode() >> 8);
    }
    for (const QByteArray& bytes : {le, be, bare}) {
        writeBytes(path(), bytes);
        ThemeSettings s = settingsForScreen(800, 600);
        const platform::Result<void> loaded = loadThemeConfig(s, path());
        EXPECT_FALSE(loaded) << "a UTF-16 gfxboot.cfg was read";
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("UTF-16"))) << qPrintable(loaded.error());
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("gfxboot.cfg"))) << qPrintable(loaded.error());
        // Fresh settings with a valid colour, so that the save can't fail over the colour and the
        // encoding is the only ground left for refusing.
        s = settingsForScreen(800, 600);
        s.menuTextColor = QStringLiteral("0xFFFFFF");
        const platform::Result<void> saved = saveThemeConfig(s, path());
        EXPECT_FALSE(saved);
        // Both directions give the same message, and the bytes compared next show that neither
        // wrote anything.
        EXPECT_EQ(saved.error(), loaded.error());
        EXPECT_EQ(readBytes(path()), bytes);
    }
}

TEST_F(ThemeConfigTest, SectionCheckRewrites)
{
    // Nothing is written, not even CRLF for LF, when the first bracketed text is exactly [Config]
    // or the only header already is. Otherwise the first header is renamed, or [Config] is put on
    // top if there is none, and the text is written with CRLF ends and a blank line after it. A
    // header has its bracket first on the line after blanks, so help=[F1] is not one.
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after;
        double menuX; // from menu_start_x, 800 x 600
    } cases[] = {
        {"no bracketed text: [Config] on top, one blank line at the end", "menu_start_x=100\r\nfont_size=14",
         "[Config]\r\nmenu_start_x=100\r\nfont_size=14\r\n\r\n", 113},
        {"other letter case, LF line ends", "[config]\nmenu_start_x=100\n", "[Config]\r\nmenu_start_x=100\r\n\r\n",
         113},
        {"only the first section renamed, later sections and bracketed values kept",
         "[Main]\r\nmenu_start_x=100\r\nhelp=[A] and [B]\r\n[Extra]\r\nk=1\r\n[800x600]\r\nmenu_start_x=9\r\n",
         "[Config]\r\nmenu_start_x=100\r\nhelp=[A] and [B]\r\n[Extra]\r\nk=1\r\n[800x600]\r\nmenu_start_x=9\r\n\r\n",
         113},
        {"text after the first header's name kept", "[Main] ; the layout\nmenu_start_x=100\n[x]\n",
         "[Config] ; the layout\r\nmenu_start_x=100\r\n[x]\r\n\r\n", 113},
        {"first bracketed text in a value, every header already [Config]: untouched",
         "help=[F1]\r\n[Config]\r\nmenu_start_x=100\r\n", "help=[F1]\r\n[Config]\r\nmenu_start_x=100\r\n", 113},
        {"first bracketed text in a value, another header renamed", "help=[F1]\r\n[Main]\r\nmenu_start_x=100\r\n",
         "help=[F1]\r\n[Config]\r\nmenu_start_x=100\r\n\r\n", 113},
        {"blanks around a header stay", "  [CONFIG]  \r\nmenu_start_x=100\r\n",
         "  [Config]  \r\nmenu_start_x=100\r\n\r\n", 113},
        {"byte-order mark kept", "\xEF\xBB\xBF[Main]\r\nmenu_start_x=100\r\n",
         "\xEF\xBB\xBF[Config]\r\nmenu_start_x=100\r\n\r\n", 113},
        {"[Config] first: untouched", "[Config]\nmenu_start_x=100\n[Other]\nk=[x]\n",
         "[Config]\nmenu_start_x=100\n[Other]\nk=[x]\n", 113},
        {"[Config] first after blanks: untouched", "\r\n  [Config]\r\nmenu_start_x=50",
         "\r\n  [Config]\r\nmenu_start_x=50", 63},
    };
    for (const auto& c : cases) {
        writeBytes(path(), c.before);
        ThemeSettings s = settingsForScreen(800, 600);
        ASSERT_TRUE(loadThemeConfig(s, path()));
        EXPECT_EQ(readBytes(path()), c.after) << c.what;
        // The position shows that the key was found in the same load that renamed the header: 100
        // + 13 = 113, where the default of 227 would have given 240.
        EXPECT_EQ(s.menuX, c.menuX) << c.what;
    }
}

TEST_F(ThemeConfigTest, Gb18030FileRewrittenInItsEncoding)
{
    const QByteArray original = readBytes(fixture("gfxboot_gbk.cfg"));
    // Pins the fixture's bytes first; were it stored in another encoding, the comparisons below
    // would say nothing about GB18030.
    ASSERT_EQ(original, gbk(u8("[config]\r\nmenu_font=宋体\r\nmenu_start_x=100\r\n\r\n[说明]\r\nnote=菜单 [默认]\r\n")));
    writeBytes(path(), original);
    ThemeSettings s = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(s, path()));
    // Only the header's name and the added blank line differ; [默认] inside a value is left alone.
    EXPECT_EQ(readBytes(path()),
              gbk(u8("[Config]\r\nmenu_font=宋体\r\nmenu_start_x=100\r\n\r\n[说明]\r\nnote=菜单 [默认]\r\n\r\n")));
    EXPECT_EQ(s.menuFont, u8("宋体"));
    EXPECT_EQ(s.menuX, 113);

    s.menuFont = u8("楷体");
    ASSERT_TRUE(saveThemeConfig(s, path()));
    const QByteArray saved = readBytes(path());
    // The new font name is written in the file's own encoding and on its old line, and the missing
    // keys go in after the last key of [Config], ahead of the blank line and the next section.
    EXPECT_TRUE(saved.startsWith(gbk(u8("[Config]\r\nmenu_font=楷体\r\nmenu_start_x=100\r\nmenu_start_y=132\r\nmenu_text_normal="))))
        << saved.constData();
    EXPECT_EQ(cfgValue(path(), "menu_font"), u8("楷体"));
}

TEST_F(ThemeConfigTest, ColourRoundTrip)
{
    writeBytes(path(), "[Config]\r\nmenu_text_normal=0xFF0000\r\n");
    ThemeSettings s = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(s, path()));
    // The file has red in the high byte and the setting has it in the low byte. Load and save each
    // swap once, so leaving the swap out of either would turn red into blue.
    EXPECT_EQ(s.menuTextColor, QStringLiteral("0x0000FF"));
    ASSERT_TRUE(saveThemeConfig(s, path()));
    EXPECT_EQ(cfgValue(path(), "menu_text_normal"), QStringLiteral("0xFF0000"));
    ASSERT_TRUE(loadThemeConfig(s, path()));
    EXPECT_EQ(s.menuTextColor, QStringLiteral("0x0000FF"));
}

TEST_F(ThemeConfigTest, TimeoutDigits)
{
    // Beside the bar, x is bar + width + 15, allowed up to the screen width itself: 485 + 300 + 15
    // = 800 fits, 500 + 300 + 15 = 815 does not. Otherwise x is the bar's middle, 500 + 150 = 650,
    // and y is 18 above it, 520 - 18 = 502. At y 21 that still gives 3, but at 20 the digits go
    // below, 20 + 18 = 38.
    const struct {
        double barX, barY, width, digitX, digitY;
    } cases[] = {
        {244, 520, 300, 559, 520}, // fits to the right of the bar
        {500, 520, 300, 650, 502}, // does not fit: above
        {500, 20, 300, 650, 38},   // does not fit, too near the top: below
        {500, 21, 300, 650, 3},
        {485, 100, 300, 800, 100}, // right end plus 15 exactly on the width still fits
    };
    for (const auto& c : cases) {
        QFile::remove(path());
        ThemeSettings s = settingsForScreen(800, 600);
        s.menuTextColor = QStringLiteral("0xFFFFFF");
        // Adds the preview offsets that the save takes off again, so the table can be given in
        // file positions.
        s.timeoutBarX = c.barX + 6;
        s.timeoutBarY = c.barY + 34;
        s.timeoutBarWidth = c.width;
        ASSERT_TRUE(saveThemeConfig(s, path()));
        EXPECT_EQ(cfgValue(path(), "timeout_digit_x"), formatNumber(c.digitX)) << c.barX << "," << c.barY;
        EXPECT_EQ(cfgValue(path(), "timeout_digit_y"), formatNumber(c.digitY)) << c.barX << "," << c.barY;
    }
}

TEST_F(ThemeConfigTest, SaveCreatesTheFourteenKeysInOrder)
{
    ThemeSettings s = settingsForScreen(1024, 768);
    s.menuX = 188.8125;
    s.menuY = 141.03125;
    s.menuTextColor = QStringLiteral("0x0000FF");
    s.menuFont = u8("黑体");
    s.fontColor = QStringLiteral("0xFFFFFF");
    s.menuFontSize = 14.5;
    // Written as they stand, with no offset or scale, although the bar beside them is converted
    // for the 1024 x 768 screen.
    s.waterX = 600;
    s.waterY = 560;
    s.timeoutBarX = 6 + 244 * 800.0 / 1024;
    s.timeoutBarY = 34 + 520 * 600.0 / 768;
    // The width only feeds the digit position here, 244 + 300 + 15 = 559: it is not scaled, and
    // the expected file has no timeout_bar_width line.
    s.timeoutBarWidth = 300;
    ASSERT_TRUE(saveThemeConfig(s, path()));
    const QByteArray expected = QByteArray("[Config]\r\n"
                                           "menu_start_x=227\r\n"
                                           "menu_start_y=132\r\n"
                                           "menu_text_normal=0xFF0000\r\n"
                                           "custom_width=1024\r\n"
                                           "custom_height=768\r\n"
                                           "menu_font=")
        + u8("黑体").toUtf8()
        + "\r\n"
          "Font_Color=0xFFFFFF\r\n"
          "font_size=14.5\r\n"
          "Water_x=600\r\n"
          "Water_y=560\r\n"
          "timeout_bar_x=244\r\n"
          "timeout_bar_Y=520\r\n"
          "timeout_digit_x=559\r\n"
          "timeout_digit_y=520\r\n";
    // Comparing all the bytes fixes the key order and the spelling of each key, as well as UTF-8
    // without a byte-order mark for a new file.
    EXPECT_EQ(readBytes(path()), expected);
}

TEST_F(ThemeConfigTest, WriteFailuresAndPermissions)
{
    ThemeSettings s = settingsForScreen(800, 600);
    s.menuTextColor = QStringLiteral("0xFFFFFF");

    // A read-only file: the permission is cleared and the keys written.
    writeBytes(path(), "[Config]\r\nmenu_start_x=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(saveThemeConfig(s, path()));
    EXPECT_TRUE(QFile::permissions(path()) & QFileDevice::WriteOwner);
    // The menu position was left at 0, and 0 - 6 - 7 = -13: a position left of the screen is
    // stored as it is, not raised to 0.
    EXPECT_EQ(cfgValue(path(), "menu_start_x"), QStringLiteral("-13"));

    // A folder that does not exist is not made: "无法写入文件".
    const QString missing = m_dir.filePath(QStringLiteral("Modify/gfxboot.cfg"));
    const platform::Result<void> saved = saveThemeConfig(s, missing);
    ASSERT_FALSE(saved) << "no error raised";
    // The file as the system writes paths (C:\Users\...\gfxboot.cfg on
    // Windows), and the system's own reason ("No such file or directory" on
    // Linux; FormatMessage's text on Windows).
    const QString prefix = QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(missing));
    EXPECT_TRUE(saved.error().startsWith(prefix)) << qPrintable(saved.error());
    // More than three characters have to follow the prefix, so a message that ends at the colon
    // fails without tying the test to one system's wording.
    EXPECT_GT(saved.error().size(), prefix.size() + 3) << "no reason given: " << qPrintable(saved.error());
    const platform::Result<void> written = cfgWriteFloat(missing, QStringLiteral("Config"), QStringLiteral("k"), 1.5);
    ASSERT_FALSE(written);
    // The single-key writer gives the same text, so the save hands its error on unchanged.
    EXPECT_EQ(written.error(), saved.error());
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("Modify"))).exists());

    // A file of another letter case is the one read and written (the theme
    // folder resolves the name).
    QFile::remove(path());
    writeBytes(path("GFXBOOT.CFG"), "[Config]\r\nfont_size=16\r\n");
    ThemeSettings t = settingsForScreen(800, 600);
    const CaseFolder theme(m_dir.path());
    ASSERT_TRUE(loadThemeConfig(t, theme.file(QStringLiteral("gfxboot.cfg"))));
    EXPECT_EQ(t.menuFontSize, 16);
    ASSERT_TRUE(cfgWriteFloat(theme.file(QStringLiteral("gfxboot.cfg")), QStringLiteral("Config"),
                              QStringLiteral("font_size"), 226.56));
    // Section and key names are matched without regard to letter case when read.
    EXPECT_EQ(cfgReadFloat(path("GFXBOOT.CFG"), QStringLiteral("config"), QStringLiteral("FONT_SIZE"), 0), 226.56);
    // One file, still in capitals, shows that the write went to the existing file and did not add
    // a second one in the spelling asked for.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("GFXBOOT.CFG")});
}

} // namespace
