// The title and menu font buttons, answered through the dialog seam: values
// kept, what the dialog is offered, the title repainted and the menu label
// laid out again whether the dialog was confirmed or cancelled.
#include "controls.h"
#include "editor_helpers.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace dlg = platform::dialogs;

namespace {

// The face the tests choose. It has to be installed where they run, because a title in a missing
// typeface leaves no titled picture, as a test below shows.
const QString kHei = QStringLiteral("WenQuanYi Zen Hei");

// The style flags default to off in the order bold, italic, underline, strikeOut, so Font(kHei,
// 20, c, false, false, true, true) is underlined and struck out.
FontChoice Font(const QString& family, double points, const QColor& color, bool bold = false,
                     bool italic = false, bool underline = false, bool strikeOut = false)
{
    FontChoice f;
    f.family = family;
    f.pointSize = points;
    f.color = color;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    return f;
}

// Both loops include their last index because QRect::bottom() and right() lie inside the
// rectangle: a height of 50 from y covers y to y + 49. An empty area counts 0. The area must lie
// within the image, since pixelColor() has no valid colour outside it.
int PixelsNear(const QImage& img, const QRect& area, const QColor& color, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ColorDistance(img.pixelColor(x, y), color) <= tolerance)
                ++n;
    return n;
}

// The answer is queued before the click, because the dialog asks for it while the click is being
// handled. std::nullopt stands for a cancelled dialog.
void ClickTitleFont(FormFixture& fx, const std::optional<FontChoice>& answer)
{
    dlg::queueFont(answer);
    fx.click(ClientCenter(fx.form(), Control<EventLabel>(fx.form(), "img_TitleFont")));
}

// Queues first, as for the title. Both dialogs report through the same lastFontOffered(), so a
// test reads the offer before it opens the other dialog.
void ClickMenuFont(FormFixture& fx, const std::optional<FontChoice>& answer)
{
    dlg::queueFont(answer);
    fx.click(ClientCenter(fx.form(), Control<EventLabel>(fx.form(), "img_MenuFont")));
}

} // namespace

TEST(Fonts, TitleFontIsKeptPaintedAndOfferedAgain)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();

    ClickTitleFont(fx, Font(kHei, 36, QColor(255, 0, 0), true, true));
    // The dialog was offered the start values of the title.
    std::optional<FontChoice> offered = dlg::lastFontOffered();
    // Stops the test here when no dialog was opened; the lines below dereference the optional.
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->family, QStringLiteral("黑体"));
    EXPECT_EQ(offered->pointSize, 27);
    EXPECT_EQ(offered->color, QColor(255, 255, 255));
    EXPECT_FALSE(offered->bold || offered->italic || offered->underline || offered->strikeOut);

    EXPECT_EQ(f.Settings().TitleFont, kHei);
    EXPECT_EQ(f.Settings().TitleFontSize, 36);
    // The style is a sum of flags: bold 8, italic 4, underline 2, strikeOut 1. Bold and italic
    // give 8 + 4 = 12.
    EXPECT_EQ(f.Settings().TitleStyle, 12);
    // The stored colour has blue first and red last, so red (255, 0, 0) becomes 0x0000FF.
    EXPECT_EQ(f.Settings().TitleColor, QStringLiteral("0x0000FF"));

    // Repainted in red at the title's place; the preview shows it.
    ASSERT_TRUE(QFile::exists(f.TempBackgroundNew()));
    const QImage titled = Decoded(f.TempBackgroundNew());
    const QRect titleArea(f.Settings().TitleX, f.Settings().TitleY, 400, 50);
    // More than 200 of the area's 400 * 50 = 20000 pixels must be close to red. The untitled
    // background has none there, which shows that the red comes from the title.
    EXPECT_GT(PixelsNear(titled, titleArea, QColor(255, 0, 0), 40), 200);
    EXPECT_EQ(PixelsNear(Decoded(f.TempBackground()), titleArea, QColor(255, 0, 0), 40), 0);
    EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));

    // Opening it again offers these choices.
    ClickTitleFont(fx, std::nullopt);
    // The cancelled dialog serves as a probe: it reveals what was offered without choosing
    // anything new.
    offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->family, kHei);
    EXPECT_EQ(offered->pointSize, 36);
    EXPECT_EQ(offered->color, QColor(255, 0, 0));
    EXPECT_TRUE(offered->bold);
    EXPECT_TRUE(offered->italic);
    EXPECT_FALSE(offered->underline);
    EXPECT_FALSE(offered->strikeOut);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

// One window takes the cases in turn, so each choice must fully replace the last: the third
// expects style 0 straight after style 9.
TEST(Fonts, TitleStyleNumbersAndColours)
{
    struct Case {
        FontChoice chosen;
        int style;
        const char* color;
        int size;
    };
    // Styles: underline 2 + strikeOut 1 = 3, and bold 8 + strikeOut 1 = 9. Three different colour
    // bytes make the order visible: 0x12, 0x34, 0x56 is stored as 0x563412. A title size is kept
    // as a whole number, 10.5 becoming 11.
    const Case cases[] = {
        {Font(kHei, 20, QColor(0, 0, 255), false, false, true, true), 3, "0xFF0000", 20},
        {Font(kHei, 10.5, QColor(0x12, 0x34, 0x56), true, false, false, true), 9, "0x563412", 11},
        {Font(kHei, 27, QColor(0, 255, 0)), 0, "0x00FF00", 27},
    };
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ClickTitleFont(fx, c.chosen);
        EXPECT_EQ(fx.form().Settings().TitleStyle, c.style);
        EXPECT_EQ(fx.form().Settings().TitleColor, QString::fromLatin1(c.color));
        EXPECT_EQ(fx.form().Settings().TitleFontSize, c.size);
    }
}

TEST(Fonts, CancellingTheTitleFontStillRepaintsTheTitle)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    fx.doubleClick({120, 300});
    // Read after the double click, so that a change made by that click is not taken for the
    // repaint tested below.
    const QByteArray before = FileBytes(f.TempBackgroundNew());
    // A copy, so that it keeps the old values while the form's settings may change.
    const ThemeSettings values = f.Settings();

    // The title text was edited; a cancelled font dialog paints it anew.
    Control<QLineEdit>(f, "edt_grldrTitle")->setFocus();
    // With the old title selected, the typed keys replace it instead of adding to it.
    Control<QLineEdit>(f, "edt_grldrTitle")->selectAll();
    QTest::keyClicks(Control<QLineEdit>(f, "edt_grldrTitle"), QStringLiteral("MMMM WWWW"));
    ClickTitleFont(fx, std::nullopt);
    EXPECT_EQ(f.Settings().TitleFont, values.TitleFont);
    EXPECT_EQ(f.Settings().TitleFontSize, values.TitleFontSize);
    EXPECT_EQ(f.Settings().TitleColor, values.TitleColor);
    EXPECT_EQ(f.Settings().TitleStyle, values.TitleStyle);
    const QByteArray after = FileBytes(f.TempBackgroundNew());
    // Needed beside the next check: empty bytes would also differ from the earlier picture without
    // any title having been painted.
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
    EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));
}

TEST(Fonts, CancellingAfterANewBackgroundPaintsOnThatBackground)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    const QString pic = fx.kit().root() + QStringLiteral("/own.jpg");
    WriteJpeg(pic, Quarters(800, 600));
    ChoosePicture(fx, pic);
    ASSERT_TRUE(f.CustomBackground());

    ClickTitleFont(fx, std::nullopt);
    // The factory background is not brought back: the corners away from the
    // title still show the chosen picture.
    const QImage titled = Decoded(f.TempBackgroundNew());
    ASSERT_FALSE(titled.isNull());
    // Both points lie 20 pixels inside the bottom corners of the 800 x 600 picture. The tolerance
    // of 12 allows for the loss of JPEG compression.
    EXPECT_LE(ColorDistance(titled.pixelColor(20, 580), kQuarterBottomLeft), 12);
    EXPECT_LE(ColorDistance(titled.pixelColor(780, 580), kQuarterBottomRight), 12);
    EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));
}

TEST(Fonts, AnUninstalledTypefaceLeavesNoTitledPictureAndThePreviewAsItWas)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    fx.doubleClick({406, 334});
    ASSERT_TRUE(QFile::exists(f.TempBackgroundNew()));
    const QImage shown = PreviewImage(f);

    ClickTitleFont(fx, Font(QStringLiteral("Kestovan No Such Face"), 30, QColor(255, 0, 0)));
    EXPECT_EQ(f.Settings().TitleFont, QStringLiteral("Kestovan No Such Face"));
    // The picture existed before the click, so its absence now means that the failed painting took
    // it away. The chosen name is kept in the settings all the same.
    EXPECT_FALSE(QFile::exists(f.TempBackgroundNew()));
    EXPECT_TRUE(SamePicture(PreviewImage(f), shown));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Fonts, MenuFontBoldOnThenOff)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    const ThemeSettings start = f.Settings();
    const QPoint labelAt = Control<EventLabel>(f, "lbl_grldrMenu")->pos();

    ClickMenuFont(fx, Font(kHei, 16, QColor(0, 255, 0), true, true, true));
    std::optional<FontChoice> offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->family, start.MenuFont);
    // The dialog is offered whole points: a fraction in the stored menu size is cut off, not
    // rounded.
    EXPECT_EQ(offered->pointSize, std::trunc(start.MenuFontSize));
    EXPECT_EQ(offered->color, QColor(255, 255, 255));

    EXPECT_EQ(f.Settings().MenuFont, kHei);
    EXPECT_EQ(f.Settings().MenuFontSize, 16);
    EXPECT_EQ(f.Settings().MenuTextColor, QStringLiteral("0x00FF00"));
    EXPECT_TRUE(f.Settings().MenuFontBold);
    const QFont bold = Control<EventLabel>(f, "lbl_grldrMenu")->font();
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(bold.italic()); // only bold is kept
    EXPECT_FALSE(bold.underline());
    // 16 * 96 / 72 = 21.33, rounded to 21.
    EXPECT_EQ(bold.pixelSize(), 21); // 16 points at 96 dots per inch
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
    EXPECT_EQ(f.Settings().MenuX, start.MenuX);
    // The label sized itself to its text in the new font.
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->size(), Control<EventLabel>(f, "lbl_grldrMenu")->sizeHint());

    // The menu dialog keeps the style it last had.
    ClickMenuFont(fx, Font(kHei, 14.5, QColor(0, 255, 0)));
    offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    // The offer is made before the new answer is applied, so it still shows bold and 16 points,
    // while the settings checked next already hold the plain 14.5.
    EXPECT_TRUE(offered->bold);
    EXPECT_EQ(offered->pointSize, 16);
    EXPECT_FALSE(f.Settings().MenuFontBold);
    // Unlike the title size, the menu size keeps its fraction; it is cut only when the label's
    // font is made.
    EXPECT_EQ(f.Settings().MenuFontSize, 14.5);
    EXPECT_FALSE(Control<EventLabel>(f, "lbl_grldrMenu")->font().bold());
    // 14 * 96 / 72 = 18.67, rounded to 19.
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), 19); // Trunc(14.5) = 14 points
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Fonts, CancellingTheMenuFontKeepsTheValuesAndTheLabel)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    const ThemeSettings start = f.Settings();
    // Geometry covers position and size, so laying the label out again after a cancel must arrive
    // at exactly the same rectangle.
    const QRect label = Control<EventLabel>(f, "lbl_grldrMenu")->geometry();
    const QFont font = Control<EventLabel>(f, "lbl_grldrMenu")->font();
    ClickMenuFont(fx, std::nullopt);
    EXPECT_EQ(f.Settings().MenuFont, start.MenuFont);
    EXPECT_EQ(f.Settings().MenuFontSize, start.MenuFontSize);
    EXPECT_EQ(f.Settings().MenuTextColor, start.MenuTextColor);
    EXPECT_FALSE(f.Settings().MenuFontBold);
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->geometry(), label);
    EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->font(), font);
}

// The label's font shrinks with the width of the boot screen relative to 800. The 16 pixels
// expected here tell the steps apart: unscaled, 16 points would give 21 pixels, and 12.5 points
// without the cut would give 17.
TEST(Fonts, MenuFontFollowsTheBootScreenSize)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString pic = fx.kit().root() + QStringLiteral("/big.jpg");
    WriteJpeg(pic, Quarters(1024, 768));
    ChoosePicture(fx, pic);
    ASSERT_EQ(fx.form().Settings().CustomWidth, 1024);
    ClickMenuFont(fx, Font(kHei, 16, QColor(255, 255, 255)));
    // Trunc(16 * 800 / 1024) = 12 points = 16 pixels.
    EXPECT_EQ(Control<EventLabel>(fx.form(), "lbl_grldrMenu")->font().pixelSize(), 16);
}

TEST(Fonts, ButtonsDoNothingInDesktopMode)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    ClickTitleFont(fx, std::nullopt); // offers the title's 27 points
    const QByteArray titled = FileBytes(f.TempBackgroundNew());
    ASSERT_FALSE(titled.isEmpty());
    fx.click(CheckBoxPoint(f, Control<QCheckBox>(f, "chk_PEbackground")));
    // Without desktop mode the two clicks below would open the dialogs, so the test stops here if
    // the check box did not take effect.
    ASSERT_TRUE(f.DesktopMode());
    // The changed text makes a repaint detectable: with the old title, painting again could
    // produce the same bytes.
    Control<QLineEdit>(f, "edt_grldrTitle")->setText(QStringLiteral("MMMM WWWW"));

    fx.click(ClientCenter(f, Control<EventLabel>(f, "img_TitleFont")));
    fx.click(ClientCenter(f, Control<EventLabel>(f, "img_MenuFont")));
    // Neither dialog was opened (the menu one would offer the menu's size)
    // and the title was not painted again.
    ASSERT_TRUE(dlg::lastFontOffered());
    // A title dialog could offer 27 points again, so this line speaks for the menu button; the
    // unchanged picture below speaks for the title button, whose dialog repaints even when
    // cancelled.
    EXPECT_EQ(dlg::lastFontOffered()->pointSize, 27);
    EXPECT_EQ(FileBytes(f.TempBackgroundNew()), titled);
}
