// The save button on the real window: its questions, the results on disk,
// the messages of failing steps (the font build and the packing), and the busy
// state while the outside programs run.
#include "controls.h"
#include "JpegLayout.h"
#include "archives.h"
#include "jpegbytes.h"
#include "form_fixture.h"
#include "editor_helpers.h"
#include "probe_fonts.h"
#include "textfiles.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Fonts.h"
#include "core/formats/MenuFile.h"
#include "gui/controls/UpDown.h"
#include "core/session/ItemCatalogue.h"

#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

namespace dlg = platform::dialogs;

namespace {

const QString kOpening = QStringLiteral("保存过程需要几秒到几十秒，请耐心等待!\r\n\r\n单击“确定”继续. . .");
const QString kClosing =
    QStringLiteral("保存操作完成！是否马上回到主界面？\r\n\r\n选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。");
const QString kDoomedFamily = QStringLiteral("Kestovan Probe F");

QTemporaryDir& probeDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString doomedFont()
{
    return probeDir().path() + QStringLiteral("/doomed.ttf");
}

// A font fontconfig lists at start whose file a test removes later.
class ProbeFontEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        const platform::Result<void> probe = writeProbeFont(doomedFont(), kDoomedFamily);
        ASSERT_TRUE(probe) << qPrintable(probe.error());
        ASSERT_TRUE(installFontFolder(probeDir().path()));
    }
};

[[maybe_unused]] ::testing::Environment* const kProbeEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProbeFontEnvironment);

// Clicks the save button as a person would: OK to the opening message, then
// closingAnswer to the closing question (when one comes).
void clickSave(FormFixture& fx, int closingAnswer = dlg::No)
{
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(closingAnswer);
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_SaveSetting")));
    waitForSaveEnd(fx.form());
}

// Types into an edit as a person does: select everything, type the digits.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A menu in the shape of many public menus: blanks and "=" after the
// keywords, comments holding keywords, entries that save their number, a
// conditional entry, a tab after "title", a title holding a keyword; LF.
const QByteArray kPublicStyleMenu = "# rescue stick\n"
                                    "#timeout 30\n"
                                    "timeout   5\n"
                                    "default=0\n"
                                    "gfxmenu /boot/message\n"
                                    "\n"
                                    "title\tStart PE\n"
                                    "savedefault 0\n"
                                    "kernel /boot/pe\n"
                                    "\n"
                                    "iftitle [find /x.iso] Start x.iso\n"
                                    "map /x.iso (0xff)\n"
                                    "\n"
                                    "title Boot default 1 (safe)\n"
                                    "savedefault 0\n"
                                    "chainloader (hd0)+1\n";

void expectIdle(MainWindow& form)
{
    EXPECT_FALSE(form.saveRunning());
    EXPECT_FALSE(control<QProgressBar>(form, "pbr_Busy")->isVisible());
    EXPECT_TRUE(control<EventLabel>(form, "img_SaveSetting")->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(form, "grp_MenuSet")->isEnabled());
}

} // namespace

TEST(Save, AsksFirstAndLastAndWritesTheResults)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.modifyDir();
    const QByteArray font = readTestFile(modify + QStringLiteral("/16x16.fnt"));
    control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("3"));
    control<QLineEdit>(form, "edt_timeout")->setText(QStringLiteral("9"));

    clickSave(fx, dlg::No);

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, kOpening);
    EXPECT_EQ(shown[0].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
    EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
    EXPECT_EQ(shown[1].text, kClosing);
    EXPECT_EQ(shown[1].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Information);
    EXPECT_EQ(shown[1].buttons, int(dlg::Yes | dlg::No));
    // No: the window stays, ready for more edits.
    EXPECT_EQ(fx.exitCode(), -1);
    EXPECT_TRUE(form.isVisible());
    expectIdle(form);

    // Unchanged typeface and size: no font tool, no character list.
    EXPECT_FALSE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_EQ(readTestFile(modify + QStringLiteral("/16x16.fnt")), font);
    const QByteArray msg = readTestFile(data + QStringLiteral("msg.ok"));
    ASSERT_GE(msg.size(), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(msg.constData()), 0x71C7);
    const QString menu = QString::fromUtf8(readTestFile(data + QStringLiteral("MENU.LST")));
    EXPECT_TRUE(menu.contains(QStringLiteral("timeout 9\r\ndefault 2\r\n"))) << menu.toStdString();
    const QString custom = data + QStringLiteral("Custom/");
    EXPECT_EQ(QDir(custom).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MESSAGE")), msg);
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MENU.LST")), readTestFile(data + QStringLiteral("MENU.LST")));
    EXPECT_EQ(readTestFile(custom + QStringLiteral("Desk.jpg")), readTestFile(data + QStringLiteral("DeskTop.jpg")));
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MYSET")), readTestFile(data + QStringLiteral("MYSET")));

    // A second save repeats every step, with the font rebuilt after a size
    // change (the loaded size is still the one to compare with).
    form.settings().menuFontSize = 14;
    clickSave(fx, dlg::No);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_NE(readTestFile(modify + QStringLiteral("/16x16.fnt")), font);
    EXPECT_TRUE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_NE(readTestFile(data + QStringLiteral("msg.ok")), msg);
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MESSAGE")), readTestFile(data + QStringLiteral("msg.ok")));
}

TEST(Save, YesReturnsToTheMainInterface)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    ASSERT_TRUE(QFile(fx.kit().file(QStringLiteral("Backup.bak"))).open(QIODevice::WriteOnly));
    clickSave(fx, dlg::Yes);
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("Backup.bak"))));
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
}

TEST(Save, NewDesktopPictureIsSaved)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QByteArray picture = readTestFile(fx.kit().file(QStringLiteral("Back.tmp")));
    QFile desk(form.tempDesktopNew());
    ASSERT_TRUE(desk.open(QIODevice::WriteOnly));
    desk.write(picture);
    desk.close();
    clickSave(fx, dlg::No);
    EXPECT_EQ(readTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), picture);
    EXPECT_EQ(readTestFile(fx.kit().file(QStringLiteral("Custom/Desk.jpg"))), picture);
}

TEST(Save, FailingPackSaysSoAndKeepsTheLastSave)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    clickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray msg = readTestFile(data + QStringLiteral("msg.ok"));
    const QByteArray menu = readTestFile(data + QStringLiteral("MENU.LST"));
    const QMap<QString, QByteArray> custom = folderFiles(data + QStringLiteral("Custom"));
    ASSERT_EQ(custom.size(), 4);

    // A member of list.txt is missing from the working copy.
    ASSERT_TRUE(QFile::remove(form.modifyDir() + QStringLiteral("/bar.jpg")));
    control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("4"));
    clickSave(fx, dlg::No);

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // the opening message and the error; no closing question
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Error);
    EXPECT_EQ(shown[1].buttons, int(dlg::Ok));
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("打包主题"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("bar.jpg"))) << shown[1].text.toStdString();
    EXPECT_EQ(readTestFile(data + QStringLiteral("msg.ok")), msg);
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), menu);
    EXPECT_EQ(folderFiles(data + QStringLiteral("Custom")), custom);
    EXPECT_EQ(fx.exitCode(), -1);
    expectIdle(form);
}

TEST(Save, FailingFontBuildSaysSo)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QByteArray font = readTestFile(form.modifyDir() + QStringLiteral("/16x16.fnt"));
    // The typeface's file was listed when the fonts were read, and is gone
    // by the time of the save: there is no font to build from.
    ASSERT_FALSE(platform::installedFontFiles().isEmpty());
    ASSERT_TRUE(QFile::remove(doomedFont()));
    form.settings().menuFont = kDoomedFamily;
    clickSave(fx, dlg::No);
    const platform::Result<void> probe = writeProbeFont(doomedFont(), kDoomedFamily);
    ASSERT_TRUE(probe) << qPrintable(probe.error());

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Error);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("生成字体"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QFileInfo(doomedFont()).fileName())) << shown[1].text.toStdString();
    EXPECT_EQ(readTestFile(form.modifyDir() + QStringLiteral("/16x16.fnt")), font);
    EXPECT_FALSE(QFileInfo::exists(form.modifyDir() + QStringLiteral("/16x16.fnt.new")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Custom/MESSAGE")));
    expectIdle(form);
}

TEST(Save, WhileItRunsTheWindowPaintsAndTakesNoOtherSaveOrEdit)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    form.settings().menuFontSize = 13; // the font tool runs too

    // Paint events of the busy indicator while the save runs.
    class PaintCounter final : public QObject {
    public:
        explicit PaintCounter(MainWindow* f)
            : form(f)
        {
        }
        MainWindow* form;
        int paintsWhileSaving = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && form->saveRunning())
                ++paintsWhileSaving;
            return false;
        }
    } counter(&form);
    control<QProgressBar>(form, "pbr_Busy")->installEventFilter(&counter);

    // The cursor goes to the save button first (moving it lets queued events
    // run); the timer armed then runs from the first event loop after the
    // click: the one the save keeps going while its outside programs run.
    const QPoint saveButton = fx.centerOf(control<EventLabel>(form, "img_SaveSetting"));
    QWidget* target = fx.moveTo(saveButton);
    bool ranDuringSave = false;
    bool busyShown = false;
    bool editsBlocked = false;
    QTimer::singleShot(0, &form, [&] {
        ranDuringSave = form.saveRunning();
        busyShown = control<QProgressBar>(form, "pbr_Busy")->isVisible();
        editsBlocked = !control<QGroupBox>(form, "grp_MenuSet")->isEnabled() && !control<EventLabel>(form, "img_SaveSetting")->isEnabled()
            && !control<EventLabel>(form, "img_recoveryDefault")->isEnabled();
        if (!ranDuringSave)
            return;
        // A person clicking save and restore again, and the handlers called
        // straight away: none of them starts anything.
        fx.click(fx.centerOf(control<EventLabel>(form, "img_SaveSetting")));
        fx.click(fx.centerOf(control<EventLabel>(form, "img_recoveryDefault")));
        form.save();
        EXPECT_TRUE(form.restoreDefaults());
    });
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&form, saveButton));
    waitForSaveEnd(form);

    EXPECT_TRUE(ranDuringSave);
    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(editsBlocked);
    EXPECT_GT(counter.paintsWhileSaving, 0);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // one opening message, one closing question
    EXPECT_EQ(shown[0].text, kOpening);
    EXPECT_EQ(shown[1].text, kClosing);
    // The restore did not run: the saved working copy is still there.
    EXPECT_TRUE(QFileInfo::exists(form.modifyDir() + QStringLiteral("/chs.txt")));
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    expectIdle(form);
}

TEST(Save, ReopenedWindowShowsTheSavedValuesAndAnUntouchedSaveChangesNothing)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("MENU.LST"), kPublicStyleMenu));
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("gfba"), kPublicStyleMenu));
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_EQ(control<QLineEdit>(form, "edt_defaultItem")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLineEdit>(form, "edt_timeout")->text(), QStringLiteral("5"));
    EXPECT_EQ(form.settings().menuTitleCount, 2); // the tab title counts, the iftitle does not
    EXPECT_EQ(control<UpDown>(form, "ud_defaultItem")->maximum(), 2);

    type(control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("2"));
    type(control<QLineEdit>(form, "edt_timeout"), QStringLiteral("9"));
    clickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray saved = QByteArray(kPublicStyleMenu).replace("timeout   5\n", "timeout   9\n")
                                 .replace("default=0\n", "default=1\n");
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), saved);
    EXPECT_EQ(readTestFile(data + QStringLiteral("Custom/MENU.LST")), saved);
    EXPECT_EQ(readTestFile(data + QStringLiteral("gfba")), kPublicStyleMenu);

    // Back in the same window to the values read at start: written again.
    type(control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("1"));
    clickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")),
              QByteArray(kPublicStyleMenu).replace("timeout   5\n", "timeout   9\n"));
    type(control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("2"));
    clickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    ASSERT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), saved);
    form.hide();

    // The editor started again shows the saved values, and a save without
    // touching them leaves the menu as it is.
    MainWindow reopened;
    ASSERT_TRUE(reopened.runStartupChecks());
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_EQ(control<QLineEdit>(reopened, "edt_defaultItem")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QLineEdit>(reopened, "edt_timeout")->text(), QStringLiteral("9"));
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    QTest::mouseClick(control<EventLabel>(reopened, "img_SaveSetting"), Qt::LeftButton, Qt::NoModifier,
                      control<EventLabel>(reopened, "img_SaveSetting")->rect().center());
    waitForSaveEnd(reopened);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), saved);
    reopened.removeTemporaryFolders();
}

// A save that leaves a menu which never shows the boot screen says so in the
// closing question, before its usual text; the person may still go on.
TEST(Save, ClosingQuestionNamesAMenuThatNeverShowsTheBootScreen)
{
    const QString timeoutZero = QStringLiteral("超时为 0：开机时不显示启动画面，直接启动默认项。");

    FormFixture fx;
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    QLineEdit* timeout = control<QLineEdit>(form, "edt_timeout");

    // 0 typed into the timeout box is kept and saved, and named.
    type(timeout, QStringLiteral("0"));
    EXPECT_EQ(timeout->text(), QStringLiteral("0"));
    clickSave(fx, dlg::No);
    QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, timeoutZero + QStringLiteral("\r\n\r\n") + kClosing);
    EXPECT_EQ(shown[1].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Warning);
    EXPECT_EQ(shown[1].buttons, int(dlg::Yes | dlg::No));
    EXPECT_TRUE(readTestFile(data + QStringLiteral("MENU.LST")).contains("\r\ntimeout 0\r\n"));
    EXPECT_EQ(fx.exitCode(), -1);
    expectIdle(form);

    // No kept the window: the timeout is set back and the question is plain.
    type(timeout, QStringLiteral("5"));
    clickSave(fx, dlg::No);
    shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, kClosing);
    EXPECT_EQ(shown[1].icon, dlg::Icon::Information);
}

TEST(Save, PasswordAndMissingGfxmenuAreNamedAndYesStillReturns)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    // A GBK menu with a global password and its gfxmenu line only in an entry.
    const QByteArray menu = gbk(QStringLiteral("timeout 5\r\ndefault 0\r\npassword --md5 $1$gNe0$D9Vds\r\n"
                                               "title 【01】运行 Win10PE\r\ngfxmenu /boot/message\r\n"
                                               "title 【02】重新启动\r\nreboot"));
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("MENU.LST"), menu));
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    clickSave(fx, dlg::Yes);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text,
              QStringLiteral("菜单设了全局密码（password）：开机时只显示文字菜单，不显示启动画面。\r\n"
                             "菜单在第一个 title 之前没有 gfxmenu 行：开机时不载入启动画面，只显示文字菜单。\r\n\r\n")
                  + kClosing);
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_EQ(readTestFile(data + QStringLiteral("Custom/MENU.LST")), menu);
}

TEST(Save, MenuValuesThatAreNoNumbersAreLeftToTheMenu)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    const QByteArray menu = "default saved\r\ntimeout -1\r\ntitle a\r\nsavedefault\r\ntitle b\r\nsavedefault";
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("MENU.LST"), menu));
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty()); // no complaint about a number
    for (QLineEdit* edit : {control<QLineEdit>(form, "edt_defaultItem"), control<QLineEdit>(form, "edt_timeout")}) {
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    EXPECT_TRUE(control<QLineEdit>(form, "edt_defaultItem")->toolTip().contains(QStringLiteral("default saved")))
        << control<QLineEdit>(form, "edt_defaultItem")->toolTip().toStdString();
    clickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), menu);
    EXPECT_EQ(readTestFile(data + QStringLiteral("Custom/MENU.LST")), menu);
}

TEST(Save, MenuOverTheSizeLimitIsNamedAtStartAndTheSaveReplacesNothing)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    const QString menu = data + QStringLiteral("MENU.LST");
    ASSERT_EQ(::truncate(QFile::encodeName(menu).constData(), kMaxMenuFileBytes + 1), 0);
    ASSERT_TRUE(fx.start());
    const QList<dlg::Shown> atStart = dlg::takeShownMessages();
    ASSERT_EQ(atStart.size(), 1);
    EXPECT_TRUE(atStart[0].text.contains(menu)) << atStart[0].text.toStdString();
    EXPECT_TRUE(atStart[0].text.contains(QStringLiteral("太大"))) << atStart[0].text.toStdString();
    EXPECT_EQ(fx.exitCode(), -1); // the editor goes on

    const QByteArray config = readTestFile(fx.form().modifyDir() + QStringLiteral("/gfxboot.cfg"));
    fx.form().settings().menuFontSize = 14;
    clickSave(fx, dlg::No);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // the opening message and the refusal
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("保存没有开始"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(menu)) << shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Custom")));
    EXPECT_EQ(readTestFile(fx.form().modifyDir() + QStringLiteral("/gfxboot.cfg")), config);
    EXPECT_EQ(QFileInfo(menu).size(), kMaxMenuFileBytes + 1);
    expectIdle(fx.form());
}

// A picture of the kit that the boot loader's decoder would draw black (here
// a progressive bar.jpg) is encoded again; a warning says so before the
// closing question.
TEST(Save, APictureTheBootLoaderCannotDrawIsEncodedAgainAndNamed)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString bar = fx.form().modifyDir() + QStringLiteral("/bar.jpg");
    QImage img;
    ASSERT_TRUE(img.load(bar));
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(writeTestFile(bar, libjpegFile(rgb.width(), rgb.height(),
                                               [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); },
                                               [&](int y) { return rgb.constScanLine(y); })));
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_SaveSetting")));
    waitForSaveEnd(fx.form());
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Warning);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("bar.jpg 是渐进式 JPEG"))) << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].text, kClosing);
    EXPECT_TRUE(readJpegLayout(readTestFile(bar)).bootLoaderReadable());
}

// ---- fitting the archive to the boot loader's 1 MiB ----

namespace {

// A 1024x768 photo-like picture that compresses badly (noise over
// gradients), chosen as the boot background through the picture button.
void chooseBadlyCompressingBackground(FormFixture& fx)
{
    QImage img(1024, 768, QImage::Format_RGB32);
    quint32 seed = 99;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 25) - 64;
            line[x] = qRgb(std::clamp(x / 4 + n, 0, 255), std::clamp(y / 3 + n, 0, 255), std::clamp(128 - n, 0, 255));
        }
    }
    const QString pic = fx.kit().tempPath() + QStringLiteral("/photo.jpg");
    writeJpeg(pic, img);
    choosePicture(fx, pic);
}

QString mysetValue(FormFixture& fx, const char* key)
{
    const QString myset = QString::fromUtf8(fileBytes(fx.kit().file(QStringLiteral("MYSET"))));
    const QRegularExpression line(QStringLiteral("(?m)^%1=(\\S*)").arg(QLatin1String(key)));
    return line.match(myset).captured(1);
}

} // namespace

// With "图片优化" off, an archive over 1 MiB is refused with the offer to
// optimise: No writes nothing, Yes saves with a smaller back.jpg and names
// its quality. The budget line said so before the save.
TEST(Save, AnArchiveTooLargeIsRefusedWithTheOfferToOptimise)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    ASSERT_FALSE(control<QCheckBox>(f, "chk_ImgQulity")->isChecked());
    chooseBadlyCompressingBackground(fx);
    const EventLabel* budget = control<EventLabel>(f, "lbl_Budget");
    EXPECT_TRUE(budget->text().contains(QStringLiteral("超出，"))) << budget->text().toStdString();
    EXPECT_TRUE(budget->toolTip().contains(QStringLiteral("1,048,576"))) << budget->toolTip().toStdString();

    const QByteArray msgBefore = fileBytes(fx.kit().file(QStringLiteral("MSG")));
    ASSERT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    dlg::takeShownMessages();
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(f, "img_SaveSetting")));
    waitForSaveEnd(f);
    QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].buttons, dlg::Yes | dlg::No);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("1,048,576"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("是否降低背景图片的 JPEG 质量"))) << shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
    EXPECT_EQ(fileBytes(fx.kit().file(QStringLiteral("MSG"))), msgBefore);
    expectIdle(f);

    // Yes: the same save with the picture made smaller.
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Yes);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(f, "img_SaveSetting")));
    waitForSaveEnd(f);
    waitForSaveEnd(f);
    shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("back.jpg 以 JPEG 质量"))) << shown[2].text.toStdString();
    EXPECT_EQ(shown[3].text, kClosing);
    const qint64 archive = QFileInfo(fx.kit().file(QStringLiteral("Custom/MESSAGE"))).size();
    EXPECT_GT(archive, 0);
    EXPECT_LE(archive, 1'048'576);
    const QString back = f.modifyDir() + QStringLiteral("/back.jpg");
    EXPECT_TRUE(readJpegLayout(fileBytes(back)).bootLoaderReadable());
    // The box stays as the person left it, and so does its stored choice.
    EXPECT_FALSE(control<QCheckBox>(f, "chk_ImgQulity")->isChecked());
    EXPECT_EQ(mysetValue(fx, kPictureOptimisationKey), QStringLiteral("0"));
}

// With "图片优化" ticked the save fits the archive without asking, and the
// choice is kept in MYSET for the next start.
TEST(Save, PictureOptimisationTickedFitsTheArchiveAndIsKept)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    chooseBadlyCompressingBackground(fx);
    auto* box = control<QCheckBox>(f, "chk_ImgQulity");
    fx.click(checkBoxPoint(f, box));
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(control<EventLabel>(f, "lbl_Budget")->text().contains(QStringLiteral("将压缩，")))
        << control<EventLabel>(f, "lbl_Budget")->text().toStdString();
    dlg::takeShownMessages();
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(f, "img_SaveSetting")));
    waitForSaveEnd(f);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("back.jpg 以 JPEG 质量"))) << shown[1].text.toStdString();
    EXPECT_LE(QFileInfo(fx.kit().file(QStringLiteral("Custom/MESSAGE"))).size(), 1'048'576);
    EXPECT_EQ(mysetValue(fx, kPictureOptimisationKey), QStringLiteral("1"));

    f.hide();

    // The editor started again on the kit starts with the box ticked.
    MainWindow reopened;
    ASSERT_TRUE(reopened.runStartupChecks());
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_TRUE(control<QCheckBox>(reopened, "chk_ImgQulity")->isChecked());
}
