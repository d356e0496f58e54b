// The preview after a show: background, menu label, timeout bar; the guards
// of the two number fields; the switch between the boot background and the
// WinPE desktop mode; the sizes of the menu label; a menu longer than the
// screen.
#include "controls.h"
#include "editor_helpers.h"

#include "boot/CheckMenus.h"
#include "core/formats/BootFont.h"
#include "core/formats/MenuFile.h"
#include "core/pictures/BootMenu.h"
#include "core/session/PreviewGeometry.h"
#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/PreviewFont.h"
#include <QFileInfo>

#include <QCheckBox>
#include <QCursor>
#include <QMouseEvent>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace dlg = platform::dialogs;

namespace {

// The titles of the kit's menu values file, in order.
QStringList kitTitles(const QString& gfba)
{
    QStringList titles;
    const QString text = QString::fromUtf8(fileBytes(gfba));
    static const QRegularExpression line(QStringLiteral("^title\\s+(.*?)\\s*$"),
                                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (auto it = line.globalMatch(text); it.hasNext();)
        titles << it.next().captured(1);
    return titles;
}

void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The label's font is sized in pixels at the window's fixed 96 dots per inch.
int pixelsOfPoints(int points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

void setConfig(const QString& modifyDir, const char* key, const QString& value)
{
    ASSERT_TRUE(cfgWriteString(modifyDir + QStringLiteral("/gfxboot.cfg"), QStringLiteral("Config"), QString::fromLatin1(key), value));
}

} // namespace

TEST(Preview, AfterStartShowsTheWorkingBackgroundTheMenuAndTheBar)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const ThemeSettings& s = f.settings();

    // The preview shows the working background, without a title yet.
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackground())));
    EXPECT_FALSE(QFile::exists(f.tempBackgroundNew()));

    // The menu label holds every title of the kit's menu, in the menu colour.
    const QStringList titles = kitTitles(fx.kit().file(QStringLiteral("gfba")));
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(s.menuTitleCount, titles.size());
    // (The label draws them with the boot font's glyphs; its accessible name
    // holds the text.)
    const QString text = control<EventLabel>(f, "lbl_grldrMenu")->accessibleName();
    qsizetype at = 0;
    for (const QString& t : titles) {
        const qsizetype found = text.indexOf(t, at);
        EXPECT_GE(found, at) << t.toStdString();
        at = found + t.size();
    }
    quint32 menuColor = 0;
    ASSERT_TRUE(colorFromHexString(s.menuTextColor, &menuColor));
    const QColor expected(int(menuColor & 0xFF), int((menuColor >> 8) & 0xFF), int((menuColor >> 16) & 0xFF));
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->palette().color(QPalette::WindowText), expected);
    EXPECT_TRUE(control<EventLabel>(f, "lbl_grldrMenu")->isVisible());

    // Positions from gfxboot.cfg: theme pixels turned into preview coordinates.
    const QString cfg = f.modifyDir() + QStringLiteral("/gfxboot.cfg");
    const auto read = [&](const char* key) {
        return cfgReadFloat(cfg, QStringLiteral("Config"), QString::fromLatin1(key), -1);
    };
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(),
              QPoint(int(read("menu_start_x") + 13), int(read("menu_start_y") + 39)));
    EXPECT_EQ(control<EventLabel>(f, "img_Bar")->geometry(), QRect(int(read("timeout_bar_x") + 6), int(read("timeout_bar_Y") + 34),
                                           int(read("timeout_bar_width")), int(read("timeout_bar_height"))));
    EXPECT_FALSE(control<EventLabel>(f, "img_Bar")->pixmap().isNull());
    EXPECT_TRUE(QFile::exists(f.modifyDir() + QStringLiteral("/diybar.jpg")));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Preview, PositionsAndSizesFollowTheThemeValues)
{
    struct Case {
        int width, height;          // of the working background
        const char* menuX;          // menu_start_x .. font_size in gfxboot.cfg
        const char* menuY;
        const char* barX;
        const char* barY;
        const char* barWidth;
        const char* barHeight;
        QPoint label;
        QRect bar;
        int labelPoints;
    };
    const Case cases[] = {
        // 800 x 600: one theme pixel is one preview pixel.
        {800, 600, "100", "50", "100", "200", "400", "20", {113, 89}, {106, 234, 400, 20}, 12},
        // 1024 x 768: positions and the bar are scaled down, the font too (Trunc(9.375)).
        {1024, 768, "100", "50", "100", "200", "300", "10", {89, 76}, {84, 190, 234, 7}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        reshowWith(fx, [&](const QString& modify) {
            writeJpeg(modify + QStringLiteral("/back.jpg"), quarters(c.width, c.height));
            setConfig(modify, "menu_start_x", QString::fromLatin1(c.menuX));
            setConfig(modify, "menu_start_y", QString::fromLatin1(c.menuY));
            setConfig(modify, "timeout_bar_x", QString::fromLatin1(c.barX));
            setConfig(modify, "timeout_bar_Y", QString::fromLatin1(c.barY));
            setConfig(modify, "timeout_bar_width", QString::fromLatin1(c.barWidth));
            setConfig(modify, "timeout_bar_height", QString::fromLatin1(c.barHeight));
            setConfig(modify, "font_size", QStringLiteral("12"));
        });
        MainWindow& f = fx.form();
        EXPECT_EQ(f.settings().customWidth, c.width);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), c.label);
        EXPECT_EQ(control<EventLabel>(f, "img_Bar")->geometry(), c.bar);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), pixelsOfPoints(c.labelPoints));
        // The preview always shows the background at 800 x 600.
        EXPECT_EQ(control<EventLabel>(f, "img_Diy")->size(), QSize(800, 600));
        EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackground())));
    }
}

TEST(Preview, WithoutABarInTheThemeTheBarKeepsItsPlace)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QRect before = control<EventLabel>(fx.form(), "img_Bar")->geometry();
    reshowWith(fx, [&](const QString& modify) {
        ASSERT_TRUE(QFile::remove(modify + QStringLiteral("/bar.jpg")));
        setConfig(modify, "timeout_bar_x", QStringLiteral("10"));
        setConfig(modify, "timeout_bar_width", QStringLiteral("100"));
    });
    EXPECT_EQ(control<EventLabel>(fx.form(), "img_Bar")->geometry(), before);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Preview, NumberFieldGuards)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const ThemeSettings& s = f.settings();
    const QString count = QString::number(int(s.menuTitleCount));
    const QString defaultShown = QString::number(s.defaultEntry.toInt() + 1);

    struct Case {
        QLineEdit* edit;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {control<QLineEdit>(f, "edt_defaultItem"), QStringLiteral("9"), count},     // more than the titles: the title count
        {control<QLineEdit>(f, "edt_defaultItem"), QStringLiteral("2"), QStringLiteral("2")},
        {control<QLineEdit>(f, "edt_defaultItem"), QStringLiteral("0"), QStringLiteral("0")}, // below the up-down's minimum: kept
        {control<QLineEdit>(f, "edt_timeout"), QStringLiteral("45"), QStringLiteral("30")},
        {control<QLineEdit>(f, "edt_timeout"), QStringLiteral("7"), QStringLiteral("7")},
        {control<QLineEdit>(f, "edt_timeout"), QStringLiteral("0"), QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed.toStdString());
        type(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown);
    }

    // Deleting every digit brings back the default entry at once.
    type(control<QLineEdit>(f, "edt_defaultItem"), QStringLiteral("3"));
    control<QLineEdit>(f, "edt_defaultItem")->setFocus();
    control<QLineEdit>(f, "edt_defaultItem")->end(false);
    QTest::keyClick(control<QLineEdit>(f, "edt_defaultItem"), Qt::Key_Backspace);
    EXPECT_EQ(control<QLineEdit>(f, "edt_defaultItem")->text(), defaultShown);
    // An emptied timeout goes back to the menu file's value.
    control<QLineEdit>(f, "edt_timeout")->setFocus();
    control<QLineEdit>(f, "edt_timeout")->selectAll();
    QTest::keyClick(control<QLineEdit>(f, "edt_timeout"), Qt::Key_Delete);
    EXPECT_EQ(control<QLineEdit>(f, "edt_timeout")->text(), s.timeout);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Preview, ModeSwitchActsAsAPairOfRadioChoices)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QImage background = bootDecoded(f.tempBackground());
    const QImage desktop = decoded(fx.kit().file(QStringLiteral("DeskTop.jpg")));
    ASSERT_FALSE(samePicture(background, desktop));

    struct Step {
        QCheckBox* clicked;
        bool desktopMode;
    };
    const Step steps[] = {
        {control<QCheckBox>(f, "chk_PEbackground"), true},
        {control<QCheckBox>(f, "chk_PEbackground"), true},         // clicking the checked box keeps it checked
        {control<QCheckBox>(f, "chk_StartupBackground"), false},
        {control<QCheckBox>(f, "chk_StartupBackground"), false},
        {control<QCheckBox>(f, "chk_PEbackground"), true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.clicked->objectName().toStdString());
        fx.click(checkBoxPoint(f, st.clicked));
        const bool boot = !st.desktopMode;
        EXPECT_EQ(control<QCheckBox>(f, "chk_StartupBackground")->isChecked(), boot);
        EXPECT_EQ(control<QCheckBox>(f, "chk_PEbackground")->isChecked(), !boot);
        EXPECT_EQ(f.desktopMode(), !boot);
        EXPECT_EQ(control<QCheckBox>(f, "chk_ImgQulity")->isEnabled(), boot);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->isVisible(), boot);
        EXPECT_EQ(control<EventLabel>(f, "img_TitleFont")->isEnabled(), boot);
        EXPECT_EQ(control<EventLabel>(f, "img_MenuFont")->isEnabled(), boot);
        EXPECT_EQ(control<EventLabel>(f, "img_Bar")->isVisible(), boot);
        EXPECT_TRUE(samePicture(previewImage(f), boot ? background : desktop));
    }
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Preview, DesktopModeShowsTheChosenDesktopPictureOnceThereIsOne)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    writeJpeg(f.tempDesktopNew(), quarters(640, 480));
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_PEbackground")));
    EXPECT_TRUE(samePicture(previewImage(f), decoded(f.tempDesktopNew())));
}

TEST(Preview, BackToBootModeShowsTheBackgroundWithoutTheTitle)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    fx.doubleClick({406, 334});
    ASSERT_TRUE(QFile::exists(f.tempBackgroundNew()));
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_PEbackground")));
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_StartupBackground")));
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackground())));
    EXPECT_FALSE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
}

// The computed size of the menu label: P = Round(size / 3 * 4) with halves
// to the even neighbour; width 22 * P * 800 / W; height
// Round(12000 / H + size / 3 * 4) * titles. The label keeps this size after a
// background is adopted (no text or font change follows there).
TEST(Preview, MenuLabelSizeRoundsHalvesToEven)
{
    struct Case {
        const char* fontSize;
        int p;
        int perTitle; // Round(20 + size * 4 / 3) at H 600
    };
    const Case cases[] = {
        {"12", 16, 36},
        {"15", 20, 40},
        {"10.875", 14, 34}, // 14.5 -> 14, 34.5 -> 34
        {"11.625", 16, 36}, // 15.5 -> 16, 35.5 -> 36
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        // Without a boot font at hand the label is the chosen face's
        // approximation, sized by its own rules.
        reshowWith(fx, [&](const QString& modify) {
            setConfig(modify, "font_size", QString::fromLatin1(c.fontSize));
            QFile::remove(modify + QStringLiteral("/16x16.fnt"));
        });
        MainWindow& f = fx.form();
        ASSERT_EQ(f.settings().menuFontSize, QString::fromLatin1(c.fontSize).toDouble());
        const QString pic = fx.kit().root() + QStringLiteral("/pick.jpg");
        writeJpeg(pic, quarters(800, 600));
        choosePicture(fx, pic);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->width(), 22 * c.p);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->height(), c.perTitle * int(f.settings().menuTitleCount));
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), pixelsOfPoints(int(std::trunc(f.settings().menuFontSize))));
    }
}

// A title character the boot font lacks shows on the boot screen as nothing:
// the preview draws it so and names it in the read-out line.
TEST(Preview, TitleCharactersTheBootFontLacksAreNamedInTheReadOut)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    EXPECT_TRUE(control<EventLabel>(f, "lbl_MissingGlyphs")->text().isEmpty()); // the kit's font holds its titles
    const QString gfba = fx.kit().file(QStringLiteral("gfba"));
    writeBytesTo(gfba, fileBytes(gfba) + QStringLiteral("title 龘靐 Test\r\nreboot\r\n").toUtf8());
    const int widthBefore = control<EventLabel>(f, "lbl_grldrMenu")->width();
    reshowWith(fx, [](const QString&) {});
    EXPECT_TRUE(control<EventLabel>(f, "lbl_grldrMenu")->accessibleName().contains(QStringLiteral("龘靐 Test")));
    EXPECT_TRUE(control<EventLabel>(f, "lbl_MissingGlyphs")->text().contains(QStringLiteral("龘靐")))
        << control<EventLabel>(f, "lbl_MissingGlyphs")->text().toStdString();
    EXPECT_FALSE(control<EventLabel>(f, "lbl_MissingGlyphs")->text().contains(QStringLiteral("Test")));
    // The new entry adds a line, not width: its drawable part is short.
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->width(), widthBefore);
}

// A long list of missing characters stays in the note's own place on the
// title band, left of the window's caption and close button: cut with "…",
// the whole list in the tooltip.
TEST(Preview, LongListOfMissingCharactersIsCutInItsPlace)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    QString rare; // CJK extension A characters: no boot font of the kit has them
    for (char32_t c = 0x3400; c < 0x3400 + 120; ++c)
        rare += QString::fromUcs4(&c, 1);
    const QString gfba = fx.kit().file(QStringLiteral("gfba"));
    writeBytesTo(gfba, fileBytes(gfba) + (QStringLiteral("title ") + rare + QStringLiteral("\r\nreboot\r\n")).toUtf8());
    reshowWith(fx, [](const QString&) {});
    const EventLabel* note = control<EventLabel>(f, "lbl_MissingGlyphs");
    const QRect img = control<EventLabel>(f, "img_Diy")->geometry();
    EXPECT_LE(note->geometry().right(), img.right()) << note->geometry().right();
    EXPECT_LT(note->geometry().bottom(), img.top());
    EXPECT_LT(note->geometry().right(), control<EventLabel>(f, "img_Close")->geometry().left());
    EXPECT_TRUE(note->text().endsWith(QChar(0x2026))) << note->text().toStdString();
    EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), note->width());
    EXPECT_TRUE(note->toolTip().contains(rare)) << note->toolTip().toStdString();
    EXPECT_TRUE(note->toolTip().startsWith(note->text().chopped(1))) << note->toolTip().toStdString();

    // It lies on the title band: pressed and dragged, it moves the window
    // as the band does.
    f.move(60, 40);
    const QPoint before = f.pos();
    auto* pressed = const_cast<EventLabel*>(note);
    const QPoint at(20, 8);
    ASSERT_EQ(fx.moveTo(pressed->mapTo(&f, at)), pressed) << "another control covers the note";
    QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, at);
    const QPoint start = pressed->mapToGlobal(at);
    for (const QPoint step : {QPoint(20, 10), QPoint(45, 27)}) {
        const QPoint global = start + step;
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, QPointF(pressed->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pressed, &move);
    }
    QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, pressed->mapFromGlobal(start + QPoint(45, 27)));
    EXPECT_EQ(f.pos(), before + QPoint(45, 27));

    // A title the font holds again: no note, and the band is free.
    writeBytesTo(gfba, fileBytes(gfba).replace((QStringLiteral("title ") + rare + QStringLiteral("\r\nreboot\r\n")).toUtf8(), ""));
    reshowWith(fx, [](const QString&) {});
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(note->toolTip().isEmpty());
}

TEST(Preview, ALongMenuShowsTheEntriesThatFitWithMarksAndFollowsTheMenuWhenItMoves)
{
    FormFixture fx;
    // 30 entries, the 20th the default, in the menu values file and the menu.
    const QByteArray menu = boot::menuOfLength(30, 19);
    for (const char* name : {"gfba", "MENU.LST"}) {
        QFile file(fx.kit().file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(menu) == menu.size());
    }
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    BootFont font;
    ASSERT_TRUE(font.loadFile(f.modifyDir() + QStringLiteral("/16x16.fnt")));
    const int step = 2 * font.height();
    auto* label = control<EventLabel>(f, "lbl_grldrMenu");
    auto* more = control<EventLabel>(f, "lbl_MenuMore");
    auto* band = control<EventLabel>(f, "lbl_MenuMark");
    // The sample kit's bar lies across the list: the list ends above it.
    auto shownFor = [&](const ThemeSettings& s) {
        const QPointF corner = menuPositionToTheme(s);
        const QStringList titles = menuTitleList(s.menuTitles);
        return bootMenuShownEntries(30, 600, QPoint(truncToInt(corner.x()), truncToInt(corner.y())), font.height(),
                                    bootMenuBandsWidth(font, titles, 800 - truncToInt(corner.x()) - kBootMenuPadX),
                                    bootScreenBarRect(s));
    };
    const int toBottom = bootMenuShownEntries(30, 600, truncToInt(menuPositionToTheme(f.settings()).y()), font.height());

    // The entries that fit between the menu's top and the bar's top, the
    // selected one among them (the last shown), marks left of the menu.
    const int shown = shownFor(f.settings());
    ASSERT_LT(shown, toBottom);
    EXPECT_LE(label->y() + label->height() + kBootMenuPadY, control<EventLabel>(f, "img_Bar")->y());
    ASSERT_GT(shown, 2);
    ASSERT_LT(shown, 30);
    EXPECT_EQ(label->height(), (shown - 1) * step + font.height());
    ASSERT_TRUE(more->isVisible());
    EXPECT_LT(more->geometry().right(), label->x());
    EXPECT_EQ(band->y() - label->y(), (shown - 1) * step - kBootMenuPadY);
    const QImage marks = more->pixmap().toImage();
    const int middle = (font.height() + 2 * kBootMenuPadY - kBootMenuMarkHeight) / 2;
    EXPECT_EQ(qAlpha(marks.pixel(kBootMenuMarkWidth / 2, middle)), 255) << "the tip of the mark above";
    EXPECT_EQ(qAlpha(marks.pixel(0, middle)), 0);
    EXPECT_EQ(qAlpha(marks.pixel(0, (shown - 1) * step + middle)), 255) << "the base of the mark below";

    // Placed lower by a right click, the menu holds fewer entries, still
    // with the selected one at its bottom.
    fx.click(label->pos() + QPoint(10, 150), Qt::RightButton);
    const int lower = shownFor(f.settings());
    ASSERT_LT(lower, shown);
    EXPECT_EQ(label->height(), (lower - 1) * step + font.height());
    EXPECT_EQ(band->y() - label->y(), (lower - 1) * step - kBootMenuPadY);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->y() - label->y(), -kBootMenuPadY);

    // The bar dragged beside the list: the list runs to the screen's bottom
    // again, while the bar moves and after it is let go; back across the
    // list, the list ends above it again.
    auto* bar = control<EventLabel>(f, "img_Bar");
    const QPoint grab(20, 5);
    const QPoint home = bar->pos();
    const QPoint beside(label->x() + label->width() + 40, label->y() + 3 * step);
    const int lowerToBottom = bootMenuShownEntries(30, 600, truncToInt(menuPositionToTheme(f.settings()).y()), font.height());
    fx.press(home + grab);
    fx.drag(beside + grab);
    ASSERT_EQ(bar->pos(), beside);
    EXPECT_EQ(label->height(), (lowerToBottom - 1) * step + font.height());
    fx.release(beside + grab);
    EXPECT_EQ(shownFor(f.settings()), lowerToBottom);
    EXPECT_EQ(label->height(), (lowerToBottom - 1) * step + font.height());
    fx.press(beside + grab);
    fx.drag(home + grab);
    fx.release(home + grab);
    EXPECT_EQ(label->height(), (lower - 1) * step + font.height());
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Preview, ADefaultTheMenuDoesNotHaveSelectsTheFirstEntryAsTheBootScreenDoes)
{
    FormFixture fx;
    QFile menu(fx.kit().file(QStringLiteral("MENU.LST")));
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    const QByteArray bytes = menu.readAll().replace("default 0", "default 40");
    menu.close();
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly | QIODevice::Truncate) && menu.write(bytes) == bytes.size());
    menu.close();
    ASSERT_TRUE(fx.start());
    auto* label = control<EventLabel>(fx.form(), "lbl_grldrMenu");
    auto* band = control<EventLabel>(fx.form(), "lbl_MenuMark");
    ASSERT_TRUE(band->isVisible());
    EXPECT_EQ(band->y() - label->y(), -kBootMenuPadY);
}

// The budget at the end of the read-out line: on the title band above the
// preview's right end, whole, and drawn again when the menu font changes (the
// font grows with its size).
TEST(Preview, BudgetShowsTheArchiveSizeAndFollowsTheMenuFont)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const EventLabel* budget = control<EventLabel>(f, "lbl_Budget");
    ASSERT_TRUE(budget->isVisible());
    // On the title band above the preview: right of it the chrome picture
    // carries the window's caption, which the budget must not cover.
    EXPECT_LE(budget->geometry().right(), control<EventLabel>(f, "img_Diy")->geometry().right());
    EXPECT_GT(budget->geometry().left(), control<EventLabel>(f, "lbl_MissingGlyphs")->geometry().right());
    EXPECT_LT(budget->geometry().bottom(), control<EventLabel>(f, "img_Diy")->geometry().top());
    const auto lines = [&] { return budget->text().split(QLatin1Char('\n')); };
    const auto kib = [&] {
        static const QRegularExpression size(QStringLiteral("^≈(\\d+)/1024 KiB$"));
        return size.match(lines().value(0)).captured(1).toInt();
    };
    ASSERT_EQ(lines().size(), 2) << budget->text().toStdString();
    EXPECT_EQ(lines()[1], QStringLiteral("标题完整"));
    // The sample kit's archive as it is.
    EXPECT_EQ(kib(), int((QFileInfo(fx.kit().file(QStringLiteral("MSG"))).size() + 1023) / 1024))
        << budget->text().toStdString();
    for (const QString& line : lines())
        EXPECT_LE(budget->fontMetrics().horizontalAdvance(line), budget->width()) << line.toStdString();

    const int before = kib();
    FontChoice larger;
    larger.family = QStringLiteral("WenQuanYi Zen Hei");
    larger.pointSize = 20;
    larger.color = QColor(255, 255, 255);
    dlg::queueFont(larger);
    fx.click(clientCenter(f, control<EventLabel>(f, "img_MenuFont")));
    for (int i = 0; i < 1200 && f.previewFonts()->busy(); ++i)
        QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_GT(kib(), before) << budget->text().toStdString();
    EXPECT_EQ(lines().value(1), QStringLiteral("标题完整"));
    EXPECT_TRUE(budget->toolTip().contains(QStringLiteral("1,048,576"))) << budget->toolTip().toStdString();
}
