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
#include "core/session/uCustomDiyClass.h"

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

QTemporaryDir& ProbeDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString DoomedFont()
{
    return ProbeDir().path() + QStringLiteral("/doomed.ttf");
}

// A font fontconfig lists at start whose file a test removes later.
class ProbeFontEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        const platform::Result<void> probe = WriteProbeFont(DoomedFont(), kDoomedFamily);
        ASSERT_TRUE(probe) << qPrintable(probe.error());
        ASSERT_TRUE(InstallFontFolder(ProbeDir().path()));
    }
};

[[maybe_unused]] ::testing::Environment* const kProbeEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProbeFontEnvironment);

// Clicks the save button as a person would: OK to the opening message, then
// closingAnswer to the closing question (when one comes).
void ClickSave(FormFixture& fx, int closingAnswer = dlg::No)
{
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(closingAnswer);
    fx.click(fx.centerOf(Control<EventLabel>(fx.form(), "img_SaveSetting")));
    WaitForSaveEnd(fx.form());
}

// Types into an edit as a person does: select everything, type the digits.
void Type(QLineEdit* edit, const QString& text)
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

void ExpectIdle(TForm5& form)
{
    EXPECT_FALSE(form.SaveRunning());
    EXPECT_FALSE(Control<QProgressBar>(form, "pbr_Busy")->isVisible());
    EXPECT_TRUE(Control<EventLabel>(form, "img_SaveSetting")->isEnabled());
    EXPECT_TRUE(Control<QGroupBox>(form, "grp_MenuSet")->isEnabled());
}

} // namespace

TEST(Save, AsksFirstAndLastAndWritesTheResults)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.ModifyDir();
    const QByteArray font = ReadTestFile(modify + QStringLiteral("/16x16.fnt"));
    Control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("3"));
    Control<QLineEdit>(form, "edt_timeout")->setText(QStringLiteral("9"));

    ClickSave(fx, dlg::No);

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
    ExpectIdle(form);

    // Unchanged typeface and size: no font tool, no character list.
    EXPECT_FALSE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_EQ(ReadTestFile(modify + QStringLiteral("/16x16.fnt")), font);
    const QByteArray msg = ReadTestFile(data + QStringLiteral("msg.ok"));
    ASSERT_GE(msg.size(), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(msg.constData()), 0x71C7);
    const QString menu = QString::fromUtf8(ReadTestFile(data + QStringLiteral("MENU.LST")));
    EXPECT_TRUE(menu.contains(QStringLiteral("timeout 9\r\ndefault 2\r\n"))) << menu.toStdString();
    const QString custom = data + QStringLiteral("Custom/");
    EXPECT_EQ(QDir(custom).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(ReadTestFile(custom + QStringLiteral("MESSAGE")), msg);
    EXPECT_EQ(ReadTestFile(custom + QStringLiteral("MENU.LST")), ReadTestFile(data + QStringLiteral("MENU.LST")));
    EXPECT_EQ(ReadTestFile(custom + QStringLiteral("Desk.jpg")), ReadTestFile(data + QStringLiteral("DeskTop.jpg")));
    EXPECT_EQ(ReadTestFile(custom + QStringLiteral("MYSET")), ReadTestFile(data + QStringLiteral("MYSET")));

    // A second save repeats every step, with the font rebuilt after a size
    // change (the loaded size is still the one to compare with).
    form.Settings().MenuFontSize = 14;
    ClickSave(fx, dlg::No);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_NE(ReadTestFile(modify + QStringLiteral("/16x16.fnt")), font);
    EXPECT_TRUE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_NE(ReadTestFile(data + QStringLiteral("msg.ok")), msg);
    EXPECT_EQ(ReadTestFile(custom + QStringLiteral("MESSAGE")), ReadTestFile(data + QStringLiteral("msg.ok")));
}

TEST(Save, YesReturnsToTheMainInterface)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    ASSERT_TRUE(QFile(fx.kit().file(QStringLiteral("Backup.bak"))).open(QIODevice::WriteOnly));
    ClickSave(fx, dlg::Yes);
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("Backup.bak"))));
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
}

TEST(Save, NewDesktopPictureIsSaved)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QByteArray picture = ReadTestFile(fx.kit().file(QStringLiteral("Back.tmp")));
    QFile desk(form.TempDesktopNew());
    ASSERT_TRUE(desk.open(QIODevice::WriteOnly));
    desk.write(picture);
    desk.close();
    ClickSave(fx, dlg::No);
    EXPECT_EQ(ReadTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), picture);
    EXPECT_EQ(ReadTestFile(fx.kit().file(QStringLiteral("Custom/Desk.jpg"))), picture);
}

TEST(Save, FailingPackSaysSoAndKeepsTheLastSave)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    ClickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray msg = ReadTestFile(data + QStringLiteral("msg.ok"));
    const QByteArray menu = ReadTestFile(data + QStringLiteral("MENU.LST"));
    const QMap<QString, QByteArray> custom = FolderFiles(data + QStringLiteral("Custom"));
    ASSERT_EQ(custom.size(), 4);

    // A member of list.txt is missing from the working copy.
    ASSERT_TRUE(QFile::remove(form.ModifyDir() + QStringLiteral("/bar.jpg")));
    Control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("4"));
    ClickSave(fx, dlg::No);

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // the opening message and the error; no closing question
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Error);
    EXPECT_EQ(shown[1].buttons, int(dlg::Ok));
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("打包主题"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("bar.jpg"))) << shown[1].text.toStdString();
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("msg.ok")), msg);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), menu);
    EXPECT_EQ(FolderFiles(data + QStringLiteral("Custom")), custom);
    EXPECT_EQ(fx.exitCode(), -1);
    ExpectIdle(form);
}

TEST(Save, FailingFontBuildSaysSo)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QByteArray font = ReadTestFile(form.ModifyDir() + QStringLiteral("/16x16.fnt"));
    // The typeface's file was listed when the fonts were read, and is gone
    // by the time of the save: there is no font to build from.
    ASSERT_FALSE(platform::InstalledFontFiles().isEmpty());
    ASSERT_TRUE(QFile::remove(DoomedFont()));
    form.Settings().MenuFont = kDoomedFamily;
    ClickSave(fx, dlg::No);
    const platform::Result<void> probe = WriteProbeFont(DoomedFont(), kDoomedFamily);
    ASSERT_TRUE(probe) << qPrintable(probe.error());

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Error);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("生成字体"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QFileInfo(DoomedFont()).fileName())) << shown[1].text.toStdString();
    EXPECT_EQ(ReadTestFile(form.ModifyDir() + QStringLiteral("/16x16.fnt")), font);
    EXPECT_FALSE(QFileInfo::exists(form.ModifyDir() + QStringLiteral("/16x16.fnt.new")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Custom/MESSAGE")));
    ExpectIdle(form);
}

TEST(Save, WhileItRunsTheWindowPaintsAndTakesNoOtherSaveOrEdit)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    form.Settings().MenuFontSize = 13; // the font tool runs too

    // Paint events of the busy indicator while the save runs.
    class PaintCounter final : public QObject {
    public:
        explicit PaintCounter(TForm5* f)
            : form(f)
        {
        }
        TForm5* form;
        int paintsWhileSaving = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && form->SaveRunning())
                ++paintsWhileSaving;
            return false;
        }
    } counter(&form);
    Control<QProgressBar>(form, "pbr_Busy")->installEventFilter(&counter);

    // The cursor goes to the save button first (moving it lets queued events
    // run); the timer armed then runs from the first event loop after the
    // click: the one the save keeps going while its outside programs run.
    const QPoint saveButton = fx.centerOf(Control<EventLabel>(form, "img_SaveSetting"));
    QWidget* target = fx.moveTo(saveButton);
    bool ranDuringSave = false;
    bool busyShown = false;
    bool editsBlocked = false;
    QTimer::singleShot(0, &form, [&] {
        ranDuringSave = form.SaveRunning();
        busyShown = Control<QProgressBar>(form, "pbr_Busy")->isVisible();
        editsBlocked = !Control<QGroupBox>(form, "grp_MenuSet")->isEnabled() && !Control<EventLabel>(form, "img_SaveSetting")->isEnabled()
            && !Control<EventLabel>(form, "img_recoveryDefault")->isEnabled();
        if (!ranDuringSave)
            return;
        // A person clicking save and restore again, and the handlers called
        // straight away: none of them starts anything.
        fx.click(fx.centerOf(Control<EventLabel>(form, "img_SaveSetting")));
        fx.click(fx.centerOf(Control<EventLabel>(form, "img_recoveryDefault")));
        form.img_SaveSettingClick();
        EXPECT_TRUE(form.img_recoveryDefaultClick());
    });
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&form, saveButton));
    WaitForSaveEnd(form);

    EXPECT_TRUE(ranDuringSave);
    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(editsBlocked);
    EXPECT_GT(counter.paintsWhileSaving, 0);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // one opening message, one closing question
    EXPECT_EQ(shown[0].text, kOpening);
    EXPECT_EQ(shown[1].text, kClosing);
    // The restore did not run: the saved working copy is still there.
    EXPECT_TRUE(QFileInfo::exists(form.ModifyDir() + QStringLiteral("/chs.txt")));
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    ExpectIdle(form);
}

TEST(Save, ReopenedWindowShowsTheSavedValuesAndAnUntouchedSaveChangesNothing)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("MENU.LST"), kPublicStyleMenu));
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("gfba"), kPublicStyleMenu));
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(form, "edt_defaultItem")->text(), QStringLiteral("1"));
    EXPECT_EQ(Control<QLineEdit>(form, "edt_timeout")->text(), QStringLiteral("5"));
    EXPECT_EQ(form.Settings().MenuTitleCount, 2); // the tab title counts, the iftitle does not
    EXPECT_EQ(Control<UpDown>(form, "ud_defaultItem")->maximum(), 2);

    Type(Control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("2"));
    Type(Control<QLineEdit>(form, "edt_timeout"), QStringLiteral("9"));
    ClickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray saved = QByteArray(kPublicStyleMenu).replace("timeout   5\n", "timeout   9\n")
                                 .replace("default=0\n", "default=1\n");
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), saved);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("Custom/MENU.LST")), saved);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("gfba")), kPublicStyleMenu);

    // Back in the same window to the values read at start: written again.
    Type(Control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("1"));
    ClickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")),
              QByteArray(kPublicStyleMenu).replace("timeout   5\n", "timeout   9\n"));
    Type(Control<QLineEdit>(form, "edt_defaultItem"), QStringLiteral("2"));
    ClickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    ASSERT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), saved);
    form.hide();

    // The editor started again shows the saved values, and a save without
    // touching them leaves the menu as it is.
    TForm5 reopened;
    ASSERT_TRUE(reopened.FormCreate());
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(reopened, "edt_defaultItem")->text(), QStringLiteral("2"));
    EXPECT_EQ(Control<QLineEdit>(reopened, "edt_timeout")->text(), QStringLiteral("9"));
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    QTest::mouseClick(Control<EventLabel>(reopened, "img_SaveSetting"), Qt::LeftButton, Qt::NoModifier,
                      Control<EventLabel>(reopened, "img_SaveSetting")->rect().center());
    WaitForSaveEnd(reopened);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), saved);
    reopened.FormDestroy();
}

// A save that leaves a menu which never shows the boot screen says so in the
// closing question, before its usual text; the person may still go on.
TEST(Save, ClosingQuestionNamesAMenuThatNeverShowsTheBootScreen)
{
    const QString timeoutZero = QStringLiteral("超时为 0：开机时不显示启动画面，直接启动默认项。");

    FormFixture fx;
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    QLineEdit* timeout = Control<QLineEdit>(form, "edt_timeout");

    // 0 typed into the timeout box is kept and saved, and named.
    Type(timeout, QStringLiteral("0"));
    EXPECT_EQ(timeout->text(), QStringLiteral("0"));
    ClickSave(fx, dlg::No);
    QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, timeoutZero + QStringLiteral("\r\n\r\n") + kClosing);
    EXPECT_EQ(shown[1].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Warning);
    EXPECT_EQ(shown[1].buttons, int(dlg::Yes | dlg::No));
    EXPECT_TRUE(ReadTestFile(data + QStringLiteral("MENU.LST")).contains("\r\ntimeout 0\r\n"));
    EXPECT_EQ(fx.exitCode(), -1);
    ExpectIdle(form);

    // No kept the window: the timeout is set back and the question is plain.
    Type(timeout, QStringLiteral("5"));
    ClickSave(fx, dlg::No);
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
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("MENU.LST"), menu));
    ASSERT_TRUE(fx.start());
    dlg::takeShownMessages();
    ClickSave(fx, dlg::Yes);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text,
              QStringLiteral("菜单设了全局密码（password）：开机时只显示文字菜单，不显示启动画面。\r\n"
                             "菜单在第一个 title 之前没有 gfxmenu 行：开机时不载入启动画面，只显示文字菜单。\r\n\r\n")
                  + kClosing);
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("Custom/MENU.LST")), menu);
}

TEST(Save, MenuValuesThatAreNoNumbersAreLeftToTheMenu)
{
    FormFixture fx;
    const QString data = fx.kit().dataPath();
    const QByteArray menu = "default saved\r\ntimeout -1\r\ntitle a\r\nsavedefault\r\ntitle b\r\nsavedefault";
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("MENU.LST"), menu));
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty()); // no complaint about a number
    for (QLineEdit* edit : {Control<QLineEdit>(form, "edt_defaultItem"), Control<QLineEdit>(form, "edt_timeout")}) {
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    EXPECT_TRUE(Control<QLineEdit>(form, "edt_defaultItem")->toolTip().contains(QStringLiteral("default saved")))
        << Control<QLineEdit>(form, "edt_defaultItem")->toolTip().toStdString();
    ClickSave(fx, dlg::No);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), menu);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("Custom/MENU.LST")), menu);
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

    const QByteArray config = ReadTestFile(fx.form().ModifyDir() + QStringLiteral("/gfxboot.cfg"));
    fx.form().Settings().MenuFontSize = 14;
    ClickSave(fx, dlg::No);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2); // the opening message and the refusal
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("保存没有开始"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(menu)) << shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Custom")));
    EXPECT_EQ(ReadTestFile(fx.form().ModifyDir() + QStringLiteral("/gfxboot.cfg")), config);
    EXPECT_EQ(QFileInfo(menu).size(), kMaxMenuFileBytes + 1);
    ExpectIdle(fx.form());
}

// A picture of the kit that the boot loader's decoder would draw black (here
// a progressive bar.jpg) is encoded again; a warning says so before the
// closing question.
TEST(Save, APictureTheBootLoaderCannotDrawIsEncodedAgainAndNamed)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString bar = fx.form().ModifyDir() + QStringLiteral("/bar.jpg");
    QImage img;
    ASSERT_TRUE(img.load(bar));
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(WriteTestFile(bar, libjpegFile(rgb.width(), rgb.height(),
                                               [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); },
                                               [&](int y) { return rgb.constScanLine(y); })));
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(Control<EventLabel>(fx.form(), "img_SaveSetting")));
    WaitForSaveEnd(fx.form());
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[1].icon, dlg::Icon::Warning);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("bar.jpg 是渐进式 JPEG"))) << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].text, kClosing);
    EXPECT_TRUE(readJpegLayout(ReadTestFile(bar)).bootLoaderReadable());
}

// ---- fitting the archive to the boot loader's 1 MiB ----

namespace {

// A 1024x768 photo-like picture that compresses badly (noise over
// gradients), chosen as the boot background through the picture button.
void ChooseBadlyCompressingBackground(FormFixture& fx)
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
    WriteJpeg(pic, img);
    ChoosePicture(fx, pic);
}

QString MysetValue(FormFixture& fx, const char* key)
{
    const QString myset = QString::fromUtf8(FileBytes(fx.kit().file(QStringLiteral("MYSET"))));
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
    TForm5& f = fx.form();
    ASSERT_FALSE(Control<QCheckBox>(f, "chk_ImgQulity")->isChecked());
    ChooseBadlyCompressingBackground(fx);
    const EventLabel* budget = Control<EventLabel>(f, "lbl_Budget");
    EXPECT_TRUE(budget->text().contains(QStringLiteral("超出，"))) << budget->text().toStdString();
    EXPECT_TRUE(budget->toolTip().contains(QStringLiteral("1,048,576"))) << budget->toolTip().toStdString();

    const QByteArray msgBefore = FileBytes(fx.kit().file(QStringLiteral("MSG")));
    ASSERT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    dlg::takeShownMessages();
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(Control<EventLabel>(f, "img_SaveSetting")));
    WaitForSaveEnd(f);
    QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].buttons, dlg::Yes | dlg::No);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("1,048,576"))) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("是否降低背景图片的 JPEG 质量"))) << shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("msg.ok"))));
    EXPECT_FALSE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
    EXPECT_EQ(FileBytes(fx.kit().file(QStringLiteral("MSG"))), msgBefore);
    ExpectIdle(f);

    // Yes: the same save with the picture made smaller.
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Yes);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(Control<EventLabel>(f, "img_SaveSetting")));
    WaitForSaveEnd(f);
    WaitForSaveEnd(f);
    shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("back.jpg 以 JPEG 质量"))) << shown[2].text.toStdString();
    EXPECT_EQ(shown[3].text, kClosing);
    const qint64 archive = QFileInfo(fx.kit().file(QStringLiteral("Custom/MESSAGE"))).size();
    EXPECT_GT(archive, 0);
    EXPECT_LE(archive, 1'048'576);
    const QString back = f.ModifyDir() + QStringLiteral("/back.jpg");
    EXPECT_TRUE(readJpegLayout(FileBytes(back)).bootLoaderReadable());
    // The box stays as the person left it, and so does its stored choice.
    EXPECT_FALSE(Control<QCheckBox>(f, "chk_ImgQulity")->isChecked());
    EXPECT_EQ(MysetValue(fx, kPictureOptimisationKey), QStringLiteral("0"));
}

// With "图片优化" ticked the save fits the archive without asking, and the
// choice is kept in MYSET for the next start.
TEST(Save, PictureOptimisationTickedFitsTheArchiveAndIsKept)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    ChooseBadlyCompressingBackground(fx);
    auto* box = Control<QCheckBox>(f, "chk_ImgQulity");
    fx.click(CheckBoxPoint(f, box));
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(Control<EventLabel>(f, "lbl_Budget")->text().contains(QStringLiteral("将压缩，")))
        << Control<EventLabel>(f, "lbl_Budget")->text().toStdString();
    dlg::takeShownMessages();
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(Control<EventLabel>(f, "img_SaveSetting")));
    WaitForSaveEnd(f);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("back.jpg 以 JPEG 质量"))) << shown[1].text.toStdString();
    EXPECT_LE(QFileInfo(fx.kit().file(QStringLiteral("Custom/MESSAGE"))).size(), 1'048'576);
    EXPECT_EQ(MysetValue(fx, kPictureOptimisationKey), QStringLiteral("1"));

    f.hide();

    // The editor started again on the kit starts with the box ticked.
    TForm5 reopened;
    ASSERT_TRUE(reopened.FormCreate());
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_TRUE(Control<QCheckBox>(reopened, "chk_ImgQulity")->isChecked());
}
