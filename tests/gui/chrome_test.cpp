// The main window's chrome on a sample kit: hover pictures and the hand
// cursor of the picture buttons, moving the borderless window with the mouse,
// and the add-on button that opens the item dialog modally.
#include "archives.h"
#include "controls.h"
#include "form_fixture.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ResourcePictures.h"
#include "gui/items/ItemDialog.h"
#include "core/session/ItemCatalogue.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

QImage pictureOf(const EventLabel* label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage resourcePicture(const char* name)
{
    return chromePicture(QString::fromLatin1(name)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The middle of a control in the window's client coordinates.
QPoint centre(MainWindow& form, QWidget* control)
{
    return control->mapTo(&form, control->rect().center());
}

class ChromeTest : public ::testing::Test {
protected:
    FormFixture fx;

    void SetUp() override
    {
        QCursor::setPos(2, 2);
        resetCursor();
        ASSERT_TRUE(fx.start());
        // The window lies where the offscreen screen shows all of it.
        fx.form().move(0, 0);
    }

    void TearDown() override { resetCursor(); }

    // A mouse move with a button held, to wherever the mouse now goes.
    void dragTo(QWidget* pressed, QPoint global, Qt::MouseButton held)
    {
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, QPointF(pressed->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         held, Qt::NoModifier);
        QApplication::sendEvent(pressed, &move);
    }
};

// ---- hover pictures ----

TEST_F(ChromeTest, MovingStraightFromOneButtonOntoItsNeighbour)
{
    MainWindow& f = fx.form();
    fx.moveTo(centre(f, control<EventLabel>(f, "img_SaveSetting")));
    EXPECT_EQ(pictureOf(control<EventLabel>(f, "img_SaveSetting")), resourcePicture("save2"));
    fx.moveTo(centre(f, control<EventLabel>(f, "img_recoveryDefault")));
    EXPECT_EQ(pictureOf(control<EventLabel>(f, "img_SaveSetting")), resourcePicture("save1"));
    EXPECT_EQ(pictureOf(control<EventLabel>(f, "img_recoveryDefault")), resourcePicture("btn102"));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    // Leaving for the preview gives the ordinary arrow again.
    fx.moveTo(centre(f, control<EventLabel>(f, "img_Diy")));
    EXPECT_EQ(pictureOf(control<EventLabel>(f, "img_recoveryDefault")), resourcePicture("btn101"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

struct HoverCase {
    const char* control;
    const char* normal;
    const char* hover;
};

void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.control; }

class ChromeHover : public ChromeTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(ChromeHover, HoverPictureAndHandCursorUntilTheMouseLeaves)
{
    const HoverCase& c = GetParam();
    MainWindow& f = fx.form();
    auto* button = f.findChild<EventLabel*>(QString::fromLatin1(c.control));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(pictureOf(button), resourcePicture(c.normal));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    fx.moveTo(centre(f, button));
    EXPECT_EQ(pictureOf(button), resourcePicture(c.hover));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Every move over it keeps the hover look.
    fx.moveTo(centre(f, button) + QPoint(1, 1));
    EXPECT_EQ(pictureOf(button), resourcePicture(c.hover));

    fx.moveTo(centre(f, control<EventLabel>(f, "img_Diy")));
    EXPECT_EQ(pictureOf(button), resourcePicture(c.normal));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ChromeHover,
                         ::testing::Values(HoverCase{"img_Close", "close21", "close22"},
                                           HoverCase{"img_recoveryDefault", "btn101", "btn102"},
                                           HoverCase{"img_SaveSetting", "save1", "save2"},
                                           HoverCase{"img_SelectImage", "sp1", "sp2"},
                                           HoverCase{"img_TitleFont", "btn61", "btn62"},
                                           HoverCase{"img_MenuFont", "btn71", "btn72"},
                                           HoverCase{"img_PreView", "dok1", "dok2"}),
                         [](const ::testing::TestParamInfo<HoverCase>& info) {
                             return std::string(info.param.control);
                         });

// ---- moving the window ----

struct MoveCase {
    const char* title;
    const char* control; // pressed at the given point of its own
    QPoint at;
    Qt::MouseButton button;
    bool moves;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.title; }

class ChromeMove : public ChromeTest, public ::testing::WithParamInterface<MoveCase> {};

// On a platform without an interactive move of its own (this offscreen one
// refuses startSystemMove), the window follows the mouse by itself; on a
// desktop the window manager does the same.
TEST_P(ChromeMove, PressAndDrag)
{
    const MoveCase& c = GetParam();
    MainWindow& f = fx.form();
    f.move(60, 40);
    const QPoint before = f.pos();
    auto* pressed = f.findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(pressed, nullptr);
    ASSERT_TRUE(pressed->rect().contains(c.at));
    QWidget* under = fx.moveTo(pressed->mapTo(&f, c.at));
    ASSERT_EQ(under, pressed) << "another control covers the point";

    dlg::takeShownMessages();
    QTest::mousePress(pressed, c.button, Qt::NoModifier, c.at);
    const QPoint start = pressed->mapToGlobal(c.at);
    dragTo(pressed, start + QPoint(20, 10), c.button);
    dragTo(pressed, start + QPoint(45, 27), c.button);
    const QPoint end = start + QPoint(45, 27);
    QTest::mouseRelease(pressed, c.button, Qt::NoModifier, pressed->mapFromGlobal(end));

    EXPECT_EQ(f.pos(), c.moves ? before + QPoint(45, 27) : before);
    // The move ends with the release: later moves leave the window alone.
    const QPoint after = f.pos();
    dragTo(pressed, end + QPoint(30, 30), c.button);
    EXPECT_EQ(f.pos(), after);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ChromeMove,
    ::testing::Values(MoveCase{"title band, left button", "img_background", {600, 14}, Qt::LeftButton, true},
                      MoveCase{"title band, right button", "img_background", {600, 14}, Qt::RightButton, true},
                      MoveCase{"side panel, middle button", "img_background", {880, 600}, Qt::MiddleButton, true},
                      MoveCase{"caption label", "lbl_Caption", {1, 6}, Qt::LeftButton, true},
                      MoveCase{"close button", "img_Close", {15, 10}, Qt::LeftButton, false},
                      MoveCase{"preview", "img_Diy", {20, 580}, Qt::LeftButton, false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return "case" + std::to_string(info.index); });

// ---- the add-on button ----

TEST_F(ChromeTest, AddOnButtonOpensTheItemDialogModally)
{
    MainWindow& f = fx.form();
    ItemDialog* select = f.createItemDialog(); // owned by the main window, as at program start
    ASSERT_TRUE(control<ImageButton>(f, "ImageButton1")->isVisible());

    // Looks at the dialog once it is up, then closes it as a person would:
    // a click on its close picture.
    bool inspected = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, select, [&] {
        if (!select->isVisible())
            return;
        watcher.stop();
        inspected = true;
        EXPECT_TRUE(select->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), select);
        EXPECT_EQ(select->frameGeometry().center(), f.frameGeometry().center());
        // The sample catalogue: four items, one of them hidden.
        EXPECT_EQ(select->checkBoxes().size(), 3u);
        EXPECT_EQ(select->height(), 202);
        for (QCheckBox* box : select->checkBoxes()) {
            const QString picture = box->objectName().replace(QStringLiteral("chk_"), QStringLiteral("img_"));
            EXPECT_NE(select->findChild<QLabel*>(picture), nullptr) << qPrintable(picture);
        }
        QTest::mouseClick(select->m_closeButton, Qt::LeftButton);
    });
    watcher.start(5);
    fx.moveTo(centre(f, control<ImageButton>(f, "ImageButton1")));
    QTest::mouseClick(control<ImageButton>(f, "ImageButton1"), Qt::LeftButton);

    EXPECT_TRUE(inspected) << "the dialog was not shown modally";
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The catalogue's unpacked folder is gone again.
    EXPECT_TRUE(f.catalogue()->tempPath().isEmpty() || !QDir(f.catalogue()->tempPath()).exists());
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST_F(ChromeTest, AddOnButtonWithoutADialogDoesNothing)
{
    MainWindow& f = fx.form();
    fx.click(centre(f, control<ImageButton>(f, "ImageButton1")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

// The close question as the real message box shows it: its buttons are named
// in Chinese (Qt's own translation, installed as the program installs it),
// as the program's texts name them, and its Cancel, clicked, keeps the
// window.
TEST_F(ChromeTest, CloseQuestionNamesItsButtonsInChinese)
{
    MainWindow& f = fx.form();
    platform::installTranslations();
    dlg::setAutomaticAnswers(false);
    QStringList names;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &f, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watcher.stop();
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            names << b->text();
            if (box->buttonRole(b) == QMessageBox::RejectRole)
                cancel = b;
        }
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    watcher.start(5);
    fx.click(centre(f, control<EventLabel>(f, "img_Close")));
    dlg::setAutomaticAnswers(true);

    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")})) << names.join(u'|').toStdString();
    EXPECT_TRUE(f.isVisible());
}

// Qt's own dialogs as the program shows them: the font dialog, then the
// colour dialog, then message boxes, opened for real and answered by
// clicking their buttons. Their titles and buttons speak the program's
// language: Chinese from Qt's translation by default, Qt's English with
// Language=en.
TEST(QtDialogs, SpeakTheProgramsLanguage)
{
    struct Case {
        QByteArray settings;
        QStringList fontDialog, colourDialog, okCancel, yesNo; // title and buttons, sorted
    };
    const Case cases[] = {
        {{},
         {QStringLiteral("取消"), QStringLiteral("确定"), QStringLiteral("选择字体")},
         {QStringLiteral("取消"), QStringLiteral("确定"), QStringLiteral("选择颜色")},
         {QStringLiteral("取消"), QStringLiteral("确定")},
         {QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}},
        {"[General]\nLanguage=en\n",
         {QStringLiteral("Cancel"), QStringLiteral("OK"), QStringLiteral("Select Font")},
         {QStringLiteral("Cancel"), QStringLiteral("OK"), QStringLiteral("Select Color")},
         {QStringLiteral("Cancel"), QStringLiteral("OK")},
         {QStringLiteral("&No"), QStringLiteral("&Yes")}},
    };
    // The settings folder in use before, given back at the end.
    const QString original = QFileInfo(QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                            QStringLiteral("Kestovan"), QStringLiteral("ThemeEditor"))
                                                      .fileName())
                                           .absolutePath())
                                 .absolutePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.isEmpty() ? "no settings" : c.settings.constData());
        QTemporaryDir config;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        if (!c.settings.isEmpty()) {
            ASSERT_TRUE(writeTestFile(config.path() + QStringLiteral("/Kestovan/ThemeEditor.conf"), c.settings));
        }
        platform::installTranslations();
        dlg::setAutomaticAnswers(false);

        // Each modal dialog as it comes: its title and buttons are read, then
        // its accepting button is clicked.
        QList<QStringList> seen;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // (One message box may take the place of the one before it in
            // memory: each is marked when read.)
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->property("kestovanRead").toBool() || !dialog->isVisible())
                return;
            dialog->setProperty("kestovanRead", true);
            QStringList texts;
            if (!qobject_cast<QMessageBox*>(dialog))
                texts << dialog->windowTitle();
            QAbstractButton* accept = nullptr;
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
                for (QAbstractButton* b : box->buttons()) {
                    texts << b->text();
                    const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
                    if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
                        accept = b;
                }
            }
            texts.sort();
            seen << texts;
            if (accept)
                QTest::mouseClick(accept, Qt::LeftButton);
            else
                dialog->close();
        });
        watcher.start(5);
        FontChoice font;
        font.family = QStringLiteral("DejaVu Sans");
        font.pointSize = 12;
        EXPECT_TRUE(dlg::chooseFont(nullptr, font));
        EXPECT_EQ(dlg::messageBox(nullptr, QStringLiteral("继续？"), QStringLiteral("信息提示"), dlg::Icon::Question,
                                  dlg::Ok | dlg::Cancel),
                  dlg::Ok);
        EXPECT_EQ(dlg::messageBox(nullptr, QStringLiteral("保存？"), QStringLiteral("信息提示"), dlg::Icon::Question,
                                  dlg::Yes | dlg::No),
                  dlg::Yes);
        watcher.stop();
        dlg::setAutomaticAnswers(true);
        dlg::takeShownMessages();

        ASSERT_EQ(seen.size(), 4);
        EXPECT_EQ(seen[0], c.fontDialog) << seen[0].join(u'|').toStdString();
        EXPECT_EQ(seen[1], c.colourDialog) << seen[1].join(u'|').toStdString();
        EXPECT_EQ(seen[2], c.okCancel) << seen[2].join(u'|').toStdString();
        EXPECT_EQ(seen[3], c.yesNo) << seen[3].join(u'|').toStdString();
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, original);
    platform::installTranslations();
}

} // namespace
