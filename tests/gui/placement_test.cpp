// Placing on the preview with the mouse: the title by double click, the menu
// by right click, the timeout bar by dragging, the position read-out, the
// apply-title button, and that nothing is placed in WinPE desktop mode.
#include "controls.h"
#include "editor_helpers.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"

#include <QCheckBox>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

// Pixels inside area that came closer to color by more than 60 in some channel.
int pixelsMovedToward(const QImage& before, const QImage& after, const QRect& area, const QColor& color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (colorDistance(after.pixelColor(x, y), color) + 60 < colorDistance(before.pixelColor(x, y), color))
                ++n;
    return n;
}

} // namespace

TEST(Placement, DoubleClickPaintsTheTitleAtThatPixelOfThePicture)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    ASSERT_FALSE(QFile::exists(f.tempBackgroundNew()));

    fx.doubleClick({406, 334});
    EXPECT_EQ(f.settings().titleX, 400);
    EXPECT_EQ(f.settings().titleY, 300);
    EXPECT_EQ(f.lastTitlePoint(), QPoint(406, 334));
    ASSERT_TRUE(QFile::exists(f.tempBackgroundNew()));

    // The title (white) lies right and below of the point, nothing changed
    // above or left of it; the preview shows the titled picture.
    const QImage plain = decoded(f.tempBackground());
    const QImage titled = decoded(f.tempBackgroundNew());
    ASSERT_EQ(titled.size(), QSize(800, 600));
    const QColor white(255, 255, 255);
    EXPECT_GT(pixelsMovedToward(plain, titled, QRect(400, 300, 300, 40), white), 200);
    EXPECT_EQ(pixelsMovedToward(plain, titled, QRect(300, 200, 100, 80), white), 0);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Placement, TitleLandsOnTheSamePixelOfALargerBackground)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString pic = fx.kit().root() + QStringLiteral("/big.jpg");
    writeJpeg(pic, quarters(1024, 768));
    choosePicture(fx, pic);
    MainWindow& f = fx.form();
    ASSERT_EQ(f.settings().customWidth, 1024);

    fx.doubleClick({406, 334});
    const QImage plain = decoded(f.tempBackground());
    const QImage titled = decoded(f.tempBackgroundNew());
    ASSERT_EQ(titled.size(), QSize(1024, 768));
    const QColor white(255, 255, 255);
    EXPECT_GT(pixelsMovedToward(plain, titled, QRect(400, 300, 300, 40), white), 200);
    EXPECT_EQ(pixelsMovedToward(plain, titled, QRect(300, 200, 100, 80), white), 0);
}

TEST(Placement, DoubleClickOnTheMenuLabelPlacesTheTitleToo)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QPoint onLabel = control<EventLabel>(f, "lbl_grldrMenu")->geometry().topLeft() + QPoint(5, 5);
    ASSERT_EQ(f.childAt(onLabel), control<EventLabel>(f, "lbl_grldrMenu"));
    fx.doubleClick(onLabel);
    EXPECT_EQ(f.settings().titleX, onLabel.x() - 6);
    EXPECT_EQ(f.settings().titleY, onLabel.y() - 34);
    EXPECT_TRUE(QFile::exists(f.tempBackgroundNew()));
}

TEST(Placement, ApplyTitleButtonRepaintsAtTheLastDoubleClickedPoint)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QPoint apply = clientCenter(f, control<EventLabel>(f, "img_PreView"));

    // Before any double click: the message, and nothing else.
    fx.click(apply);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("请先在图中双击鼠标左键定位标题。"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("自定义背景图片"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
    EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
    EXPECT_FALSE(QFile::exists(f.tempBackgroundNew()));
    EXPECT_EQ(f.settings().titleX, 202);
    EXPECT_EQ(f.settings().titleY, 42);

    // After a double click the button paints the edited title at that point.
    fx.doubleClick({120, 400});
    const QByteArray first = fileBytes(f.tempBackgroundNew());
    control<QLineEdit>(f, "edt_grldrTitle")->setFocus();
    control<QLineEdit>(f, "edt_grldrTitle")->selectAll();
    QTest::keyClicks(control<QLineEdit>(f, "edt_grldrTitle"), QStringLiteral("WWWW MMMM"));
    fx.click(apply);
    EXPECT_EQ(f.settings().titleX, 114);
    EXPECT_EQ(f.settings().titleY, 366);
    const QByteArray second = fileBytes(f.tempBackgroundNew());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST(Placement, RightClickMovesTheMenuLabelThere)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QSize size = control<EventLabel>(f, "lbl_grldrMenu")->size();
    fx.click({100, 200}, Qt::RightButton);
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), QPoint(100, 200));
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->size(), size);
    EXPECT_EQ(f.settings().menuX, 100);
    EXPECT_EQ(f.settings().menuY, 200);

    // A right click on the label moves its corner to the cursor.
    const QPoint onLabel = QPoint(100, 200) + QPoint(10, 10);
    ASSERT_EQ(f.childAt(onLabel), control<EventLabel>(f, "lbl_grldrMenu"));
    fx.click(onLabel, Qt::RightButton);
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), onLabel);
    // The left button does not move it.
    fx.click({300, 500});
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), onLabel);
}

TEST(Placement, ReadOutShowsBootScreenPixels)
{
    struct Case {
        int width, height;
        QPoint at;
        const char* shown;
    };
    const Case cases[] = {
        // The picture pixel under the mouse (the picture's corner is at
        // client 6,34), scaled to the boot screen.
        {800, 600, {406, 350}, "(400,316)"},
        {800, 600, {7, 35}, "(1,1)"},
        {800, 600, {805, 633}, "(799,599)"},
        {1024, 768, {406, 350}, "(512,404)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        if (c.width != 800)
            reshowWith(fx, [&](const QString& modify) {
                writeJpeg(modify + QStringLiteral("/back.jpg"), quarters(c.width, c.height));
            });
        ASSERT_EQ(fx.form().settings().customWidth, c.width);
        fx.moveTo(c.at);
        EXPECT_EQ(control<EventLabel>(fx.form(), "lbl_MouseXY")->text(), QString::fromLatin1(c.shown));
    }
}

TEST(Placement, BarDragStopsAtItsLimits)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    ASSERT_EQ(f.settings().timeoutBarWidth, 300);
    ASSERT_EQ(f.settings().timeoutBarHeight, 10);
    const QRect start = control<EventLabel>(f, "img_Bar")->geometry();
    const QPoint grab(10, 5); // where the bar is held
    fx.press(start.topLeft() + grab);

    // Each step moves the cursor so that the bar's left would be `left`.
    struct Step {
        int left, top;
        QPoint expected;
    };
    const Step steps[] = {
        {6, start.top(), {6, start.top()}},       // the left limit, the picture's left edge
        {5, start.top(), {6, start.top()}},       // beyond it: stays
        {505, start.top(), {505, start.top()}},   // 6 + 800 - 300
        {506, start.top(), {505, start.top()}},   // beyond: stays at its last place
        {300, 34, {300, 34}},                     // the top limit, the picture's top edge
        {300, 33, {300, 34}},
        {300, 623, {300, 623}},                   // below 634 - 10
        {300, 624, {300, 623}},
        {-40, 700, {300, 623}},                   // both beyond: nothing moves
        {120, 151, {120, 151}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.left << "," << s.top);
        fx.drag(QPoint(s.left, s.top) + grab);
        EXPECT_EQ(control<EventLabel>(f, "img_Bar")->pos(), s.expected);
    }
    fx.release(QPoint(120, 151) + grab);
    EXPECT_EQ(f.settings().timeoutBarX, 120);
    EXPECT_EQ(f.settings().timeoutBarY, 151);
    EXPECT_EQ(control<EventLabel>(f, "img_Bar")->size(), start.size());

    // After the release, moves over the bar do not drag it.
    fx.moveTo(QPoint(130, 155));
    EXPECT_EQ(control<EventLabel>(f, "img_Bar")->pos(), QPoint(120, 151));
}

TEST(Placement, PressAndReleaseOnTheBarWithoutMovingKeepsItsPlace)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QRect start = control<EventLabel>(f, "img_Bar")->geometry();
    const QPoint at = start.topLeft() + QPoint(50, 3);
    fx.press(at);
    fx.release(at);
    EXPECT_EQ(control<EventLabel>(f, "img_Bar")->geometry(), start);
    EXPECT_EQ(f.settings().timeoutBarX, start.left());
    EXPECT_EQ(f.settings().timeoutBarY, start.top());
}

// The title, the menu, the bar and the read-out go where the mouse event
// happened, wherever the cursor is by the time the window handles it (after a
// delay, or on a system that does not say where the cursor is): the cursor is
// put elsewhere before every event is delivered.
TEST(Placement, EverythingIsPlacedWhereTheEventHappenedNotWhereTheCursorIs)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const auto cursorAway = [&] { QCursor::setPos(f.mapToGlobal(QPoint(700, 580))); };

    cursorAway();
    fx.doubleClick({406, 334});
    EXPECT_EQ(f.settings().titleX, 400);
    EXPECT_EQ(f.settings().titleY, 300);
    EXPECT_EQ(f.lastTitlePoint(), QPoint(406, 334));

    cursorAway();
    fx.click({100, 200}, Qt::RightButton);
    EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), QPoint(100, 200));
    EXPECT_EQ(f.settings().menuX, 100);
    EXPECT_EQ(f.settings().menuY, 200);

    const QRect start = control<EventLabel>(f, "img_Bar")->geometry();
    const QPoint grab(10, 5);
    cursorAway();
    fx.press(start.topLeft() + grab);
    for (const QPoint to : {QPoint(200, 300), QPoint(240, 320)}) {
        cursorAway();
        fx.drag(to + grab);
        EXPECT_EQ(control<EventLabel>(f, "img_Bar")->pos(), to);
    }
    cursorAway();
    fx.release(QPoint(240, 320) + grab);
    EXPECT_EQ(f.settings().timeoutBarX, 240);
    EXPECT_EQ(f.settings().timeoutBarY, 320);

    // A move over the picture, as the window system delivers it.
    cursorAway();
    auto* picture = control<EventLabel>(f, "img_Diy");
    const QPoint global = f.mapToGlobal(QPoint(406, 350));
    QMouseEvent move(QEvent::MouseMove, QPointF(picture->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    EXPECT_EQ(control<EventLabel>(f, "lbl_MouseXY")->text(), QStringLiteral("(400,316)"));
}

TEST(Placement, NothingIsPlacedInDesktopMode)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_PEbackground")));
    ASSERT_TRUE(f.desktopMode());
    const QImage shown = previewImage(f);
    const ThemeSettings before = f.settings();

    fx.doubleClick({406, 334});
    fx.click({100, 200}, Qt::RightButton);
    fx.click(clientCenter(f, control<EventLabel>(f, "img_PreView")));

    EXPECT_EQ(f.settings().titleX, before.titleX);
    EXPECT_EQ(f.settings().titleY, before.titleY);
    EXPECT_EQ(f.settings().menuX, before.menuX);
    EXPECT_EQ(f.settings().menuY, before.menuY);
    EXPECT_EQ(f.lastTitlePoint(), QPoint(-1, -1));
    EXPECT_FALSE(QFile::exists(f.tempBackgroundNew()));
    EXPECT_TRUE(samePicture(previewImage(f), shown));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    // The read-out still follows the mouse.
    fx.moveTo({406, 350});
    EXPECT_EQ(control<EventLabel>(f, "lbl_MouseXY")->text(), QStringLiteral("(400,316)"));
}
