// The image button driven by real mouse events on the offscreen platform.
// Mouse events go through the window system (QTEST_QPA_MOUSE_HANDLING), so
// enter/leave dispatch, the implicit grab of a pressed button and double
// click detection are Qt's own; the cursor is moved with QCursor::setPos,
// which the offscreen platform turns into real mouse moves.
#define QTEST_QPA_MOUSE_HANDLING
#include "gui/controls/ImageButton.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// No two of these colours are equal, and the tests compare pixels exactly, so one pixel is enough
// to tell which picture was painted. kNormal and kBadge are both blue but differ in value (200 and
// 255). A new colour must differ from the rest in the same way.
const QColor kNormal(0, 0, 200);
const QColor kOver(0, 200, 0);
const QColor kClick(200, 200, 0);
const QColor kDown(200, 0, 200);
const QColor kDisable(0, 200, 200);
const QColor kBadge(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
constexpr ButtonColor kRedT = 0x0000FF;  // red in 0x00BBGGRR order
// White reads the same in either byte order, so only kRedT depends on red being the low byte.
constexpr ButtonColor kWhiteT = 0xFFFFFF;

// The pixels of a new QImage are uninitialised until fill() sets them. The default size used by
// most tests, 101x28, equals the button's size, so such a picture covers it completely.
QImage solid(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Pixels of exactly this colour, as the rectangle that bounds them.
QRect boundsOf(const QImage& image, const QColor& color, const QRect& within = {})
{
    // A null rectangle, the default, means the whole image. Another one is clipped to the image,
    // so pixelColor() is never asked for a point outside it.
    const QRect area = within.isNull() ? image.rect() : within & image.rect();
    QRect bounds;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                bounds |= QRect(x, y, 1, 1);
    // Without a match the result stays a null rectangle, so isEmpty() on it means that the colour
    // does not occur. The rectangle only bounds the matches: pixels of other colours may lie
    // inside it.
    return bounds;
}

// Without antialiasing the strokes of a glyph carry the exact text colour, which boundsOf() needs
// to find a caption. Smoothed edges would be blends that match nothing. A size in pixels keeps the
// text independent of the screen's resolution.
QFont sharpFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Gives each test a fresh, visible host window and helpers that move the cursor before they press
// or release. The buttons are children of the host, so they go when it is destroyed and no test
// sees the buttons of another.
class ImageButtonTest : public ::testing::Test {
protected:
    // The window must be on screen before the cursor moves, or the button would get no enter and
    // leave events from it.
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 400, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // The cursor outlives a test, so it is parked near the bottom right corner of the 400x300
        // host, where no test places a button. Each test therefore starts with its buttons not
        // hovered.
        moveCursor(host.get(), QPoint(390, 290));
    }

    // A button on the host with one picture per state.
    ImageButton* makeButton(QPoint at = QPoint(50, 50), QWidget* parent = nullptr)
    {
        // The parent owns the button; callers must not delete it unless they are done with it
        // before the parent is.
        auto* button = new ImageButton(parent ? parent : host.get());
        button->setGeometry(at.x(), at.y(), 101, 28);
        button->setPngNormal(solid(101, 28, kNormal));
        button->setPngOver(solid(101, 28, kOver));
        button->setPngClick(solid(101, 28, kClick));
        button->setPngDown(solid(101, 28, kDown));
        button->setPngDisable(solid(101, 28, kDisable));
        // A child added to a window that is already visible stays hidden until it is shown itself.
        button->show();
        return button;
    }

    // Takes a point in the widget's own coordinates, which may lie outside it. Handling the
    // pending events here means that the enter or leave has reached the button when the call
    // returns, so callers can check the state at once.
    static void moveCursor(QWidget* widget, QPoint local)
    {
        QCursor::setPos(widget->mapToGlobal(local));
        QCoreApplication::processEvents();
    }
    // The move comes first so that the button is hovered before it is pressed, as with a real
    // mouse.
    static void press(QWidget* widget, Qt::MouseButton button, QPoint local = QPoint(10, 10))
    {
        moveCursor(widget, local);
        QTest::mousePress(widget, button, {}, local);
    }
    // The point may lie outside the widget: the button that was pressed holds the mouse until the
    // release, so it still gets the event.
    static void release(QWidget* widget, Qt::MouseButton button, QPoint local = QPoint(10, 10))
    {
        moveCursor(widget, local);
        QTest::mouseRelease(widget, button, {}, local);
    }
    static void click(QWidget* widget, QPoint local = QPoint(10, 10))
    {
        press(widget, Qt::LeftButton, local);
        release(widget, Qt::LeftButton, local);
    }
    // The colour the button shows away from its caption.
    static QColor shown(ImageButton* button)
    {
        // grab() paints the widget at once, so no repaint has to be awaited. Pixel (1, 1) is in
        // the corner, clear of the centred captions used with this helper.
        return button->grab().toImage().pixelColor(1, 1);
    }

    // Made anew in SetUp() for each test and destroyed with the fixture, which also deletes the
    // buttons and panels parented to it.
    std::unique_ptr<QWidget> host;
};

TEST_F(ImageButtonTest, PaintsOnItsParentWithTheDocumentedDefaults)
{
    ImageButton* button = makeButton();
    EXPECT_FALSE(button->testAttribute(Qt::WA_NativeWindow));
    // internalWinId() only reports an existing window handle. winId() would create one and so
    // spoil what is being checked.
    EXPECT_EQ(button->internalWinId(), WId(0));
    EXPECT_TRUE(button->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(button->testAttribute(Qt::WA_NoSystemBackground));

    // This one has no parent and no setter is called on it, so the values below are the
    // constructor's own.
    ImageButton fresh;
    EXPECT_EQ(fresh.state(), ButtonState::Normal);
    EXPECT_EQ(fresh.alignment(), CaptionAlignment::Center);
    EXPECT_EQ(fresh.elision(), Elision::None);
    EXPECT_EQ(fresh.backgroundColor(), kNoColor);
    EXPECT_EQ(fresh.overFontColor(), kNoColor);
    EXPECT_EQ(fresh.disabledFontColor(), kGrayColor);
    EXPECT_TRUE(fresh.allowClick());
    EXPECT_FALSE(fresh.autoSize() || fresh.center() || fresh.stretch() || fresh.isDown() || fresh.offsetClick());
    EXPECT_EQ(fresh.buttonType(), ButtonType::Push);
    EXPECT_EQ(fresh.modalResult(), 0);
    EXPECT_EQ(fresh.groupIndex(), 0);
    EXPECT_EQ(fresh.badgeNum(), 0);
    // 536870911 is 0x1FFFFFFF. It has bits above the 24 that a colour uses, so it cannot be
    // confused with a real colour such as white, 0xFFFFFF.
    EXPECT_EQ(kNoColor, 536870911);
    // 8421504 is 0x808080, the grey (128, 128, 128) that the test of the disabled caption looks
    // for.
    EXPECT_EQ(kGrayColor, 8421504);
    // The low byte is red: 0x00336699 splits into blue 0x33, green 0x66 and red 0x99. Three
    // different bytes are needed here, as a swapped order would not show with a grey.
    EXPECT_EQ(colorFromButtonColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_FALSE(colorFromButtonColor(kNoColor).isValid());
}

TEST_F(ImageButtonTest, LeftClickOverPushButtonClicksOnceAndEndsHovered)
{
    ImageButton* button = makeButton();
    button->setCaption(QStringLiteral("MMMM"));
    button->setFont(sharpFont(18));
    button->setOverFontColor(kRedT);
    // The spies must be connected before the first cursor move, since they record only signals
    // sent after they are made.
    QSignalSpy clicked(button, &ImageButton::clicked);
    QSignalSpy entered(button, &ImageButton::mouseEntered);

    moveCursor(button, QPoint(10, 10));
    EXPECT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(shown(button), kOver);

    press(button, Qt::LeftButton);
    EXPECT_EQ(button->state(), ButtonState::Pressed);
    EXPECT_EQ(shown(button), kClick);

    release(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->isDown());
    // The cursor has not moved, so the release leads back to the hover state and not to Normal.
    EXPECT_EQ(button->state(), ButtonState::Over);
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), kOver);
    EXPECT_FALSE(boundsOf(image, kRed).isEmpty()) << "caption in the hover colour";
}

TEST_F(ImageButtonTest, LeftReleaseOutsideIsNoClickAndEndsNormal)
{
    ImageButton* button = makeButton();
    QSignalSpy clicked(button, &ImageButton::clicked);
    QSignalSpy left(button, &ImageButton::mouseLeft);

    press(button, Qt::LeftButton);
    EXPECT_EQ(button->state(), ButtonState::Pressed);
    // x 200 lies well past the right edge of the 101 pixel wide button, yet the release is still
    // delivered to it. The button has to compare the position with its own area to tell this from
    // a click.
    release(button, Qt::LeftButton, QPoint(200, 10));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button->state(), ButtonState::Normal);
    EXPECT_EQ(shown(button), kNormal);
    // Only the fact that a leave was reported is fixed here, not how often.
    EXPECT_GE(left.count(), 1);
}

TEST_F(ImageButtonTest, RightButtonShowsPressedPictureButDoesNotClick)
{
    ImageButton* button = makeButton();
    QSignalSpy clicked(button, &ImageButton::clicked);

    press(button, Qt::RightButton);
    // The pressed state is about the look alone: the right button reaches it too, but the release
    // sends no clicked().
    EXPECT_EQ(button->state(), ButtonState::Pressed);
    EXPECT_EQ(shown(button), kClick);
    release(button, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(shown(button), kOver);
}

TEST_F(ImageButtonTest, AllowClickFalseShowsNoPressAndRaisesNoClick)
{
    ImageButton* button = makeButton();
    button->setAllowClick(false);
    QSignalSpy clicked(button, &ImageButton::clicked);

    press(button, Qt::LeftButton);
    // The press leaves the hover state and its picture as they were, so a button that cannot be
    // clicked gives no sign of reacting.
    EXPECT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(shown(button), kOver);
    release(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button->isDown());
}

TEST_F(ImageButtonTest, OnClickOnceForEveryLeftClickAndOnceForADoubleClick)
{
    ImageButton* button = makeButton();
    QSignalSpy clicked(button, &ImageButton::clicked);
    QSignalSpy doubleClicked(button, &ImageButton::doubleClicked);

    // These three clicks hit the same point one after the other and must stay single clicks. The
    // count of 1 for doubleClicked further down confirms that none of them was taken for a double
    // click.
    for (int i = 0; i < 3; ++i)
        click(button);
    EXPECT_EQ(clicked.count(), 3);

    // The second press of a double click is no second click.
    moveCursor(button, QPoint(12, 12));
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(doubleClicked.count(), 1);
    // 3 single clicks plus 1 for the whole double click; counting both of its presses would give
    // 5.
    EXPECT_EQ(clicked.count(), 4);
}

TEST_F(ImageButtonTest, DownToggleShowsDownPictureUntilClickedAgain)
{
    ImageButton* button = makeButton();
    button->setButtonType(ButtonType::Toggle);

    click(button);
    EXPECT_TRUE(button->isDown());
    // state() and isDown() are separate: while the cursor is over the button, state() is Over
    // although the toggle is down. Only after the cursor leaves does state() become Down. The
    // picture follows isDown() in both cases.
    EXPECT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(shown(button), kDown) << "hovering a down toggle shows the down picture";
    moveCursor(host.get(), QPoint(390, 290));
    EXPECT_EQ(button->state(), ButtonState::Down);
    EXPECT_EQ(shown(button), kDown);

    click(button);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(shown(button), kOver);
    moveCursor(host.get(), QPoint(390, 290));
    EXPECT_EQ(button->state(), ButtonState::Normal);
    EXPECT_EQ(shown(button), kNormal);
}

TEST_F(ImageButtonTest, DownRuleFollowsButtonTypeAndEnabled)
{
    ImageButton* push = makeButton(QPoint(10, 10));
    push->setDown(true);
    EXPECT_FALSE(push->isDown()) << "a push button never stays down";
    EXPECT_EQ(push->state(), ButtonState::Normal);

    ImageButton* toggle = makeButton(QPoint(10, 60));
    toggle->setButtonType(ButtonType::Toggle);
    toggle->setDown(true);
    EXPECT_EQ(toggle->state(), ButtonState::Down);
    toggle->setEnabled(false);
    EXPECT_EQ(toggle->state(), ButtonState::Disabled);
    // Disabled hides the down state but does not clear it, which is why enabling the button again
    // leads straight back to Down.
    EXPECT_TRUE(toggle->isDown());
    toggle->setEnabled(true);
    EXPECT_EQ(toggle->state(), ButtonState::Down);

    // Disabling the parent disables the button too.
    host->setEnabled(false);
    // setEnabled() was never called on this button itself. Qt passes the change on from the
    // parent, and the button has to update its state from that as well.
    EXPECT_EQ(push->state(), ButtonState::Disabled);
    host->setEnabled(true);
    EXPECT_EQ(push->state(), ButtonState::Normal);
}

TEST_F(ImageButtonTest, GroupClickReleasesEveryOtherImageButtonOfTheParent)
{
    ImageButton* grouped = makeButton(QPoint(10, 10));
    grouped->setButtonType(ButtonType::Toggle);
    grouped->setGroupIndex(1);
    ImageButton* ungrouped = makeButton(QPoint(10, 60));
    ungrouped->setButtonType(ButtonType::Toggle);
    // Its group index stays at the default 0, so it differs from the clicked button's 1.
    ungrouped->setDown(true);
    auto* panel = new QWidget(host.get());
    panel->setGeometry(200, 10, 150, 60);
    panel->show();
    // Its parent is the panel, so it is a grandchild of the host and no sibling of the other two.
    ImageButton* nested = makeButton(QPoint(0, 0), panel);
    nested->setButtonType(ButtonType::Toggle);
    nested->setDown(true);

    click(grouped);
    EXPECT_TRUE(grouped->isDown());
    EXPECT_FALSE(ungrouped->isDown()) << "released whatever its own group index";
    EXPECT_TRUE(nested->isDown()) << "only the parent's own children are released";

    // The order matters: the click before has released this toggle, so this one sets it down
    // again. Had it still been down, the click would have raised it.
    click(ungrouped);
    EXPECT_TRUE(ungrouped->isDown());
    EXPECT_TRUE(grouped->isDown()) << "a button without a group releases nothing";
}

TEST_F(ImageButtonTest, DisabledCaptionIsGreyEvenUnderTheMouse)
{
    ImageButton* button = makeButton();
    // With no disabled picture only the white background and the caption are left, so the
    // caption's colour can be searched for in the whole button.
    button->setPngDisable(QPixmap());
    button->setBackgroundColor(kWhiteT);
    button->setCaption(QStringLiteral("MMMM"));
    button->setFont(sharpFont(18));
    button->setOverFontColor(kRedT);

    // The button is hovered before it is disabled, so the red hover colour would appear if
    // hovering took precedence over Disabled.
    moveCursor(button, QPoint(5, 5));
    ASSERT_EQ(button->state(), ButtonState::Over);
    button->setEnabled(false);
    EXPECT_EQ(button->state(), ButtonState::Disabled);
    QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), kWhite) << "no disabled picture: nothing drawn";
    EXPECT_TRUE(boundsOf(image, kRed).isEmpty());
    EXPECT_FALSE(boundsOf(image, QColor(128, 128, 128)).isEmpty());

    button->setPngDisable(solid(101, 28, kDisable));
    button->update();
    EXPECT_EQ(shown(button), kDisable);

    // Mouse input is ignored while disabled.
    press(button, Qt::LeftButton, QPoint(6, 6));
    release(button, Qt::LeftButton, QPoint(6, 6));
    EXPECT_EQ(button->state(), ButtonState::Disabled);
}

TEST_F(ImageButtonTest, PicturePlacementByMode)
{
    // Plain sets neither center nor stretch. Each case is painted once, and the rectangle of
    // picture pixels found is compared with the expected one.
    enum Mode { Plain, Centered, Stretched };
    struct Case {
        const char* name;
        Mode mode;
        QSize picture;
        QPoint offset;  // imageXOffset, imageYOffset
        QRect expected; // painted picture pixels, within the 101x28 button
    };
    // Centred places the picture at (button - picture) / 2 - offset. For 20x10 that is x = 81 / 2
    // = 40 and y = 18 / 2 = 9; offsets (-4, 2) turn this into 44 and 7. For a width of 104, -3 / 2
    // gives -1 (rounding down would give -2), and minus -3 makes x = 2, so 99 of the 101 columns
    // show the picture. Plain and stretched ignore the offsets.
    const Case cases[] = {
        {"plain at the origin", Plain, {20, 10}, {3, 3}, {0, 0, 20, 10}},
        {"centred", Centered, {20, 10}, {0, 0}, {40, 9, 20, 10}},
        {"centred, x offset moves left", Centered, {20, 10}, {3, 0}, {37, 9, 20, 10}},
        {"centred, negative x and positive y", Centered, {20, 10}, {-4, 2}, {44, 7, 20, 10}},
        {"centred, division truncates toward zero", Centered, {104, 10}, {-3, 0}, {2, 9, 99, 10}},
        {"stretched over the button", Stretched, {20, 10}, {5, 5}, {0, 0, 101, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = new ImageButton(host.get());
        button->setGeometry(10, 10, 101, 28);
        button->setBackgroundColor(kWhiteT);
        button->setPngNormal(solid(c.picture.width(), c.picture.height(), kNormal));
        // Passing false to one setter leaves the other mode alone, so this pair of calls gives the
        // wanted mode in each case.
        button->setCenter(c.mode == Centered);
        button->setStretch(c.mode == Stretched);
        button->setImageXOffset(c.offset.x());
        button->setImageYOffset(c.offset.y());
        button->show();
        EXPECT_EQ(boundsOf(button->grab().toImage(), kNormal), c.expected);
        // The cases share one place on the host, so each button is removed before the next is
        // made.
        delete button;
    }
}

TEST_F(ImageButtonTest, StretchAndCenterExcludeEachOther)
{
    ImageButton button;
    button.setStretch(true);
    // Turning one mode on turns the other off, so the last setter called with true wins.
    button.setCenter(true);
    EXPECT_TRUE(button.center());
    EXPECT_FALSE(button.stretch());
    button.setStretch(true);
    EXPECT_TRUE(button.stretch());
    EXPECT_FALSE(button.center());
    button.setCenter(false);
    EXPECT_TRUE(button.stretch()) << "clearing one leaves the other";
}

TEST_F(ImageButtonTest, BadgeEnlargesTheButtonAndKeepsPictureAndCaptionInPlace)
{
    auto* button = new ImageButton(host.get());
    button->setGeometry(10, 100, 101, 28);
    button->setBackgroundColor(kWhiteT);
    button->setPngNormal(solid(101, 28, kNormal));
    button->setPngBadge(solid(16, 12, kBadge));
    button->setCaption(QStringLiteral("MM"));
    button->setAlignment(CaptionAlignment::Left);
    button->setFont(sharpFont(12));
    // The cursor is away from the button, so the caption takes its colour from the palette's
    // WindowText; red sets it apart from the picture and the badge.
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, kRed);
    button->setPalette(palette);
    button->show();
    const QRect captionBefore = boundsOf(button->grab().toImage(), kRed);
    ASSERT_FALSE(captionBefore.isEmpty());

    button->setBadgeNum(5);
    // The badge adds 2 to the width and 8 to the height and moves the top up by 8: 100 becomes 92.
    // The picture, now drawn at y 8, therefore stays at 92 + 8 = 100 on the parent.
    EXPECT_EQ(button->geometry(), QRect(10, 92, 103, 36));
    const QImage image = button->grab().toImage();
    EXPECT_EQ(boundsOf(image, kNormal), QRect(0, 8, 101, 28)) << "picture drawn at y 8";
    // The 16x12 badge ends at the right edge of the widened button: it starts at x = 103 - 16 = 87
    // and covers columns 87 to 102 and rows 0 to 11. This and the next check take two opposite
    // corners.
    EXPECT_EQ(image.pixelColor(87, 0), kBadge) << "badge at the top-right corner";
    EXPECT_EQ(image.pixelColor(102, 11), kBadge);
    EXPECT_FALSE(boundsOf(image, kRed, QRect(87, 0, 16, 12)).isEmpty()) << "badge number";
    // Stopping the search at x 80 keeps the badge number, also red, out of the result. The shift
    // by 8 in the button's coordinates cancels the button's own move up.
    EXPECT_EQ(boundsOf(image, kRed, QRect(0, 0, 80, 36)), captionBefore.translated(0, 8))
        << "caption stays in the former 101x28 area";

    button->setBadgeNum(0);
    EXPECT_EQ(button->geometry(), QRect(10, 100, 101, 28));
    EXPECT_EQ(boundsOf(button->grab().toImage(), kNormal), QRect(0, 0, 101, 28));
}

TEST_F(ImageButtonTest, BadgeOnAButtonAtTopZeroIsUndoneFully)
{
    auto* button = new ImageButton(host.get());
    button->setGeometry(10, 0, 101, 28);
    button->setPngBadge(solid(16, 12, kBadge));
    button->show();
    button->setBadgeNum(3);
    // The top may become negative. If it were held at 0, taking 8 off again later would not lead
    // back to the old position.
    EXPECT_EQ(button->geometry(), QRect(10, -8, 103, 36));
    button->setBadgeNum(0);
    EXPECT_EQ(button->geometry(), QRect(10, 0, 101, 28));
}

TEST_F(ImageButtonTest, AutoSizeFollowsTheStatePictureAndKeepsABadgeOnTop)
{
    auto* button = new ImageButton(host.get());
    button->setGeometry(10, 100, 50, 50);
    button->setPngNormal(solid(60, 20, kNormal));
    EXPECT_EQ(button->size(), QSize(50, 50)) << "no AutoSize yet";
    // Switching it on resizes the button at once to the picture of the current state, without
    // waiting for the next change.
    button->setAutoSize(true);
    EXPECT_EQ(button->size(), QSize(60, 20));
    button->setPngOver(solid(80, 30, kOver));
    button->show();

    // (5, 5) lies inside both the 60x20 and the 80x30 button, so the resize caused by hovering
    // does not take the cursor off it again.
    moveCursor(button, QPoint(5, 5));
    ASSERT_EQ(button->state(), ButtonState::Over);
    EXPECT_EQ(button->size(), QSize(80, 30));

    button->setPngBadge(solid(10, 10, kBadge));
    button->setBadgeNum(1);
    // 80 + 2 by 30 + 8, with the top at 100 - 8. This badge is 10x10, yet the growth is the same
    // as for the 16x12 one in the test above.
    EXPECT_EQ(button->geometry(), QRect(10, 92, 82, 38));
    moveCursor(host.get(), QPoint(390, 290));
    ASSERT_EQ(button->state(), ButtonState::Normal);
    // 60 + 2 by 20 + 8. The top stays at 92: a change of state with the badge shown must replace
    // the picture's size without applying the badge's move a second time.
    EXPECT_EQ(button->geometry(), QRect(10, 92, 62, 28)) << "the picture's size plus the badge";
    button->setBadgeNum(0);
    EXPECT_EQ(button->geometry(), QRect(10, 100, 60, 20));
}

TEST_F(ImageButtonTest, ModalResultClosesAModalDialogWithThatResult)
{
    host->hide();
    QDialog dialog;
    dialog.setGeometry(100, 100, 240, 120);
    // Keeps the default modal result of 0, as the counterpart to the button that gets 7.
    auto* zero = new ImageButton(&dialog);
    zero->setGeometry(10, 10, 101, 28);
    zero->setPngNormal(solid(101, 28, kNormal));
    auto* seven = new ImageButton(&dialog);
    seven->setGeometry(10, 60, 101, 28);
    seven->setPngNormal(solid(101, 28, kNormal));
    seven->setModalResult(7);
    QSignalSpy zeroClicked(zero, &ImageButton::clicked);
    QSignalSpy sevenClicked(seven, &ImageButton::clicked);

    bool openAfterZero = false;
    // exec() blocks until the dialog closes, so the clicks are queued beforehand and run from its
    // event loop.
    QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            // Ends exec() so that the test cannot hang; -1 differs from the expected 7, so it
            // fails instead.
            dialog.done(-1);
            return;
        }
        click(zero);
        // Recorded now, because after the next click the dialog is closed and can no longer tell.
        openAfterZero = dialog.isVisible();
        click(seven);
        if (dialog.isVisible())
            dialog.done(-1);  // the button failed to close it
    });
    EXPECT_EQ(dialog.exec(), 7);
    EXPECT_TRUE(openAfterZero) << "ModalResult 0 keeps the dialog open";
    EXPECT_EQ(zeroClicked.count(), 1);
    EXPECT_EQ(sevenClicked.count(), 1);
}

TEST_F(ImageButtonTest, UseExplorerFontTakesTheToolbarFont)
{
    // The font set for a class holds for the whole application, so the old one is kept and put
    // back at the end. The checks in between are EXPECT, not ASSERT, so that a failure does not
    // skip that last step.
    const QFont previous = QApplication::font("QToolBar");
    QFont toolbar = QApplication::font();
    toolbar.setPixelSize(23);
    toolbar.setItalic(true);
    QApplication::setFont(toolbar, "QToolBar");

    ImageButton* button = makeButton();
    button->setUseExplorerFont(true);
    EXPECT_EQ(button->font(), toolbar);
    button->setUseExplorerFont(false);
    EXPECT_EQ(button->font(), toolbar) << "switching off keeps the font";
    QApplication::setFont(previous, "QToolBar");
}

TEST(ImageButtonDrawing, AlphaBlendDrawBlendsWithPerPixelAndConstantAlpha)
{
    struct Case {
        const char* name;
        QColor source;
        int opacity;
        QColor expected; // over white
    };
    // Over white, a red pixel of alpha 128 leaves 255 - 128 = 127 of green and blue. Opacity 50
    // becomes 50 * 255 / 100 = 127, cut off from 127.5, which leaves 128.
    const Case cases[] = {
        {"opaque at full opacity", QColor(255, 0, 0), 100, QColor(255, 0, 0)},
        {"half transparent pixel", QColor(255, 0, 0, 128), 100, QColor(255, 127, 127)},
        {"opacity 50 is alpha 127", QColor(255, 0, 0), 50, QColor(255, 128, 128)},
        {"opacity 0 draws nothing visible", QColor(255, 0, 0), 0, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QImage source(2, 2, QImage::Format_ARGB32);
        source.fill(c.source);
        QPainter painter(&target);
        // The 2x2 source is stretched over columns and rows 2 to 5 of the target. Hence (3, 3) is
        // inside, (1, 1) just outside and (5, 5) the last pixel covered.
        EXPECT_TRUE(alphaBlendDraw(painter, 2, 2, 4, 4, source, 0, 0, 2, 2, c.opacity));
        painter.end();
        const QColor got = target.pixelColor(3, 3);
        // The tolerance of 2 allows for rounding in the premultiplied format and in the blending.
        EXPECT_NEAR(got.red(), c.expected.red(), 2);
        EXPECT_NEAR(got.green(), c.expected.green(), 2);
        EXPECT_NEAR(got.blue(), c.expected.blue(), 2);
        EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::white)) << "outside the destination";
        EXPECT_EQ(target.pixelColor(5, 5).red(), got.red()) << "scaled over the whole rectangle";
    }

    QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image it paints on, so it is destroyed first, as a painter must not
    // outlive its device.
    QPainter painter(&target);
    const QImage source = solid(2, 2, kRed);
    // A 2x2 rectangle starting at (1, 1) would reach column and row 2, but the source ends at 1.
    // The call refuses it and does not clip it.
    EXPECT_FALSE(alphaBlendDraw(painter, 0, 0, 4, 4, source, 1, 1, 2, 2, 100)) << "source rectangle outside";
    EXPECT_FALSE(alphaBlendDraw(painter, 0, 0, 0, 4, source, 0, 0, 2, 2, 100)) << "empty destination";
    EXPECT_FALSE(alphaBlendDraw(painter, 0, 0, 4, 4, QImage(), 0, 0, 2, 2, 100)) << "no picture";
}

TEST(ImageButtonDrawing, ElideCaptionModes)
{
    const QFontMetrics metrics(sharpFont(12));
    const QString text = QStringLiteral("alpha beta gamma delta");
    const int roomy = metrics.horizontalAdvance(text) + 5;
    for (Elision mode : {Elision::None, Elision::Middle, Elision::End, Elision::Word})
        EXPECT_EQ(elideCaption(text, metrics, roomy, mode), text) << "fits: unchanged, mode " << int(mode);

    // Wide enough for one letter of "gamma" and the dots. This separates the modes: Word has to
    // drop the whole word, while End may keep part of it.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("alpha beta g..."));
    // None returns the full text even though it is too wide; clipping it is left to the caller.
    EXPECT_EQ(elideCaption(text, metrics, narrow, Elision::None), text);
    EXPECT_EQ(elideCaption(text, metrics, narrow, Elision::Word), QStringLiteral("alpha beta..."));

    const QString end = elideCaption(text, metrics, narrow, Elision::End);
    // Only the kept beginning, the lost end and the width are checked, as the exact letter at
    // which End cuts is left open.
    EXPECT_TRUE(end.startsWith(QStringLiteral("alpha beta"))) << end.toStdString();
    EXPECT_FALSE(end.endsWith(QStringLiteral("delta")));
    EXPECT_LE(metrics.horizontalAdvance(end), narrow);

    // The middle of a path gives way; both ends stay.
    const int pathWidth = metrics.horizontalAdvance(QStringLiteral("data/fol...file.txt"));
    const QString path = elideCaption(QStringLiteral("data/folder/sub/deeper/file.txt"), metrics, pathWidth, Elision::Middle);
    EXPECT_TRUE(path.startsWith(QStringLiteral("data/"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt"))) << path.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(path), pathWidth);

    // One word too wide on its own is cut between letters.
    const QString word = elideCaption(QStringLiteral("extraordinarily"), metrics,
        metrics.horizontalAdvance(QStringLiteral("extra...")), Elision::Word);
    // The width given is exactly that of the expected text, so a result that just fits must be
    // accepted and no further letter dropped.
    EXPECT_EQ(word, QStringLiteral("extra..."));
}

} // namespace
