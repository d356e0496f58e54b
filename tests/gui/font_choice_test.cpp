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

// Each test builds its own FormFixture, queues a font dialog answer, clicks the title or menu font
// button and then compares the settings, the picture files, the label and the preview. The queued
// answer goes in before the click and what the dialog was offered is read after it, so both
// directions of the dialog are covered. Title choices end up as pixels in the tempBackgroundNew
// picture, menu choices in the font of the label lbl_grldrMenu. Tests that expect a title painted
// in kHei need that typeface installed, as an unknown family leaves no titled picture.
const QString kHei = QStringLiteral("WenQuanYi Zen Hei");

FontChoice font(const QString& family, double points, const QColor& color, bool bold = false,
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

// Counts the pixels within tolerance of color, so softened glyph edges can count too.
// QRect::bottom() and right() are the last row and column inside the area, hence the <= in both
// loops: a 400 by 50 area gives 20000 pixels to look at. The area must lie within img, because
// QImage::pixelColor returns an invalid colour outside it.
int pixelsNear(const QImage& img, const QRect& area, const QColor& color, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (colorDistance(img.pixelColor(x, y), color) <= tolerance)
                ++n;
    return n;
}

// An empty optional stands for a cancelled dialog. The answer has to be queued before the click,
// since the dialog is answered while the click is being handled.
void clickTitleFont(FormFixture& fx, const std::optional<FontChoice>& answer)
{
    dlg::queueFont(answer);
    fx.click(clientCenter(fx.form(), control<EventLabel>(fx.form(), "img_TitleFont")));
}

void clickMenuFont(FormFixture& fx, const std::optional<FontChoice>& answer)
{
    dlg::queueFont(answer);
    fx.click(clientCenter(fx.form(), control<EventLabel>(fx.form(), "img_MenuFont")));
}

} // namespace

TEST(Fonts, TitleFontIsKeptPaintedAndOfferedAgain)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();

    clickTitleFont(fx, font(kHei, 36, QColor(255, 0, 0), true, true));
    // The dialog was offered the start values of the title.
    std::optional<FontChoice> offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->family, QStringLiteral("黑体"));
    EXPECT_EQ(offered->pointSize, 27);
    EXPECT_EQ(offered->color, QColor(255, 255, 255));
    EXPECT_FALSE(offered->bold || offered->italic || offered->underline || offered->strikeOut);

    EXPECT_EQ(f.settings().titleFont, kHei);
    EXPECT_EQ(f.settings().titleFontSize, 36);
    // Bold counts 8 and italic 4, which gives 12.
    EXPECT_EQ(f.settings().titleStyle, 12);
    // The text holds blue, green and red in that order, so pure red ends in FF.
    EXPECT_EQ(f.settings().titleColor, QStringLiteral("0x0000FF"));

    // Repainted in red at the title's place; the preview shows it.
    ASSERT_TRUE(QFile::exists(f.tempBackgroundNew()));
    const QImage titled = decoded(f.tempBackgroundNew());
    const QRect titleArea(f.settings().titleX, f.settings().titleY, 400, 50);
    EXPECT_GT(pixelsNear(titled, titleArea, QColor(255, 0, 0), 40), 200);
    // The untitled background must stay free of the title's red; the title belongs in the new
    // picture only.
    EXPECT_EQ(pixelsNear(decoded(f.tempBackground()), titleArea, QColor(255, 0, 0), 40), 0);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));

    // Opening it again offers these choices.
    clickTitleFont(fx, std::nullopt);
    // This reads the second dialog's offer; the cancelled answer does not change what it was
    // opened with.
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

TEST(Fonts, TitleStyleNumbersAndColours)
{
    struct Case {
        FontChoice chosen;
        int style;
        const char* color;
        int size;
    };
    // The style is a sum of strike-out 1, underline 2, italic 4 and bold 8: underline with
    // strike-out gives 3, bold with strike-out 9. Colours are stored with the bytes turned round,
    // so red 12, green 34, blue 56 becomes 0x563412. Title sizes are kept as whole points, 10.5
    // becoming 11.
    const Case cases[] = {
        {font(kHei, 20, QColor(0, 0, 255), false, false, true, true), 3, "0xFF0000", 20},
        {font(kHei, 10.5, QColor(0x12, 0x34, 0x56), true, false, false, true), 9, "0x563412", 11},
        {font(kHei, 27, QColor(0, 255, 0)), 0, "0x00FF00", 27},
    };
    // One window serves all the cases, so the last one, style 0 after 9, also shows that earlier
    // style flags are cleared.
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        clickTitleFont(fx, c.chosen);
        EXPECT_EQ(fx.form().settings().titleStyle, c.style);
        EXPECT_EQ(fx.form().settings().titleColor, QString::fromLatin1(c.color));
        EXPECT_EQ(fx.form().settings().titleFontSize, c.size);
    }
}

TEST(Fonts, CancellingTheTitleFontStillRepaintsTheTitle)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    // The double click comes first so that there is a titled picture to compare the later one
    // with.
    fx.doubleClick({120, 300});
    const QByteArray before = fileBytes(f.tempBackgroundNew());
    // A copy, so that it keeps the values from before the dialog.
    const ThemeSettings values = f.settings();

    // The title text was edited; a cancelled font dialog paints it anew.
    control<QLineEdit>(f, "edt_grldrTitle")->setFocus();
    control<QLineEdit>(f, "edt_grldrTitle")->selectAll();
    QTest::keyClicks(control<QLineEdit>(f, "edt_grldrTitle"), QStringLiteral("MMMM WWWW"));
    clickTitleFont(fx, std::nullopt);
    EXPECT_EQ(f.settings().titleFont, values.titleFont);
    EXPECT_EQ(f.settings().titleFontSize, values.titleFontSize);
    EXPECT_EQ(f.settings().titleColor, values.titleColor);
    EXPECT_EQ(f.settings().titleStyle, values.titleStyle);
    const QByteArray after = fileBytes(f.tempBackgroundNew());
    // A missing picture would also differ from the earlier bytes, so the comparison below proves a
    // repaint only together with this check.
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
}

TEST(Fonts, CancellingAfterANewBackgroundPaintsOnThatBackground)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QString pic = fx.kit().root() + QStringLiteral("/own.jpg");
    writeJpeg(pic, quarters(800, 600));
    choosePicture(fx, pic);
    ASSERT_TRUE(f.customBackground());

    clickTitleFont(fx, std::nullopt);
    // The factory background is not brought back: the corners away from the
    // title still show the chosen picture.
    const QImage titled = decoded(f.tempBackgroundNew());
    ASSERT_FALSE(titled.isNull());
    // Both points lie 20 pixels from a side and in the bottom rows of the 800 by 600 picture, one
    // in each lower quarter. The tolerance of 12 allows for JPEG loss.
    EXPECT_LE(colorDistance(titled.pixelColor(20, 580), kQuarterBottomLeft), 12);
    EXPECT_LE(colorDistance(titled.pixelColor(780, 580), kQuarterBottomRight), 12);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
}

TEST(Fonts, AnUninstalledTypefaceLeavesNoTitledPictureAndThePreviewAsItWas)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    fx.doubleClick({406, 334});
    // The picture has to exist here, otherwise its absence after the click would not show that it
    // was removed.
    ASSERT_TRUE(QFile::exists(f.tempBackgroundNew()));
    const QImage shown = previewImage(f);

    clickTitleFont(fx, font(QStringLiteral("Kestovan No Such Face"), 30, QColor(255, 0, 0)));
    // The family name is kept as chosen even though nothing could be painted with it.
    EXPECT_EQ(f.settings().titleFont, QStringLiteral("Kestovan No Such Face"));
    EXPECT_FALSE(QFile::exists(f.tempBackgroundNew()));
    EXPECT_TRUE(samePicture(previewImage(f), shown));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Fonts, MenuFontBoldOnThenOff)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const ThemeSettings start = f.settings();
    const QPoint labelAt = control<EventLabel>(f, "lbl_grldrMenu")->pos();

    clickMenuFont(fx, font(kHei, 16, QColor(0, 255, 0), true, true, true));
    std::optional<FontChoice> offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->family, start.menuFont);
    // The dialog is offered whole points, with any fraction of the stored size cut off.
    EXPECT_EQ(offered->pointSize, std::trunc(start.menuFontSize));
    EXPECT_EQ(offered->color, QColor(255, 255, 255));

    EXPECT_EQ(f.settings().menuFont, kHei);
    EXPECT_EQ(f.settings().menuFontSize, 16);
    EXPECT_EQ(f.settings().menuTextColor, QStringLiteral("0x00FF00"));
    EXPECT_TRUE(f.settings().menuFontBold);
    const QFont bold = control<EventLabel>(f, "lbl_grldrMenu")->font();
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(bold.italic()); // only bold is kept
    EXPECT_FALSE(bold.underline());
    EXPECT_EQ(bold.pixelSize(), 21); // 16 points at 96 dots per inch
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
    EXPECT_EQ(f.settings().menuX, start.menuX);
    // The label sized itself to its text in the new font.
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->size(), control<EventLabel>(f, "lbl_grldrMenu")->sizeHint());

    // The menu dialog keeps the style it last had.
    clickMenuFont(fx, font(kHei, 14.5, QColor(0, 255, 0)));
    offered = dlg::lastFontOffered();
    ASSERT_TRUE(offered);
    // The offer still shows the first answer, bold at 16 points, although this click's own answer
    // is plain at 14.5.
    EXPECT_TRUE(offered->bold);
    EXPECT_EQ(offered->pointSize, 16);
    EXPECT_FALSE(f.settings().menuFontBold);
    // The setting keeps the fraction; only the label's size is cut to whole points.
    EXPECT_EQ(f.settings().menuFontSize, 14.5);
    EXPECT_FALSE(control<EventLabel>(f, "lbl_grldrMenu")->font().bold());
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), 19); // Trunc(14.5) = 14 points
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Fonts, CancellingTheMenuFontKeepsTheValuesAndTheLabel)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const ThemeSettings start = f.settings();
    const QRect label = control<EventLabel>(f, "lbl_grldrMenu")->geometry();
    // From here to the end of the test this name hides the helper font(), so a FontChoice cannot
    // be built with it below.
    const QFont font = control<EventLabel>(f, "lbl_grldrMenu")->font();
    clickMenuFont(fx, std::nullopt);
    EXPECT_EQ(f.settings().menuFont, start.menuFont);
    EXPECT_EQ(f.settings().menuFontSize, start.menuFontSize);
    EXPECT_EQ(f.settings().menuTextColor, start.menuTextColor);
    EXPECT_FALSE(f.settings().menuFontBold);
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->geometry(), label);
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->font(), font);
}

TEST(Fonts, MenuFontFollowsTheBootScreenSize)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString pic = fx.kit().root() + QStringLiteral("/big.jpg");
    writeJpeg(pic, quarters(1024, 768));
    choosePicture(fx, pic);
    // The expected pixel size depends on this width, so the test stops if the picture was not
    // taken over.
    ASSERT_EQ(fx.form().settings().customWidth, 1024);
    clickMenuFont(fx, font(kHei, 16, QColor(255, 255, 255)));
    // Trunc(16 * 800 / 1024) = 12 points = 16 pixels.
    EXPECT_EQ(control<EventLabel>(fx.form(), "lbl_grldrMenu")->font().pixelSize(), 16);
}

TEST(Fonts, ButtonsDoNothingInDesktopMode)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    clickTitleFont(fx, std::nullopt); // offers the title's 27 points
    const QByteArray titled = fileBytes(f.tempBackgroundNew());
    ASSERT_FALSE(titled.isEmpty());
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_PEbackground")));
    ASSERT_TRUE(f.desktopMode());
    // The changed text makes a repaint visible: painting the title again would alter the picture's
    // bytes.
    control<QLineEdit>(f, "edt_grldrTitle")->setText(QStringLiteral("MMMM WWWW"));

    // The clicks bypass the helpers so that no answer is queued for a dialog that must not open.
    fx.click(clientCenter(f, control<EventLabel>(f, "img_TitleFont")));
    fx.click(clientCenter(f, control<EventLabel>(f, "img_MenuFont")));
    // Neither dialog was opened (the menu one would offer the menu's size)
    // and the title was not painted again.
    ASSERT_TRUE(dlg::lastFontOffered());
    EXPECT_EQ(dlg::lastFontOffered()->pointSize, 27);
    // A title dialog would offer 27 points as well, so the size above cannot rule it out; the
    // unchanged bytes do.
    EXPECT_EQ(fileBytes(f.tempBackgroundNew()), titled);
}
