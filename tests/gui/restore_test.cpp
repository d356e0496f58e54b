// The restore button on the real window: the factory theme comes back in the
// editor while the results of an earlier save stay in Custom; the add-on
// items get their factory selection.
#include "controls.h"
#include "archives.h"
#include "form_fixture.h"
#include "SystemFeatures.h"

#include "gui/controls/EventLabel.h"
#include "core/session/uCustomDiyClass.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

void ClickSave(FormFixture& fx)
{
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(Control<EventLabel>(fx.form(), "img_SaveSetting")));
    WaitForSaveEnd(fx.form());
}

void ClickRestore(FormFixture& fx)
{
    fx.click(fx.centerOf(Control<EventLabel>(fx.form(), "img_recoveryDefault")));
}

// Every item unticked, in the data folder's MYSET and (when it exists) in Custom.
const QByteArray kNothingSelected = "[Kestovan]\r\n浏览器主页=0\r\n桌面快捷图标=0\r\n装机必备软件=0\r\n开机加速优化=0\r\n";

} // namespace

TEST(Restore, AfterASaveShowsTheFactoryThemeAndKeepsTheSavedResults)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.ModifyDir();
    const QString defaults = form.DefaultDir();

    // Edit and save: menu size and position, default entry and timeout, a
    // new desktop picture and a new boot background.
    form.Settings().MenuFontSize = 14;
    form.Settings().MenuX += 40;
    Control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("3"));
    Control<QLineEdit>(form, "edt_timeout")->setText(QStringLiteral("9"));
    const QByteArray picture = ReadTestFile(data + QStringLiteral("Back.tmp"));
    ASSERT_TRUE(WriteTestFile(form.TempDesktopNew(), picture));
    ASSERT_TRUE(WriteTestFile(form.TempBackgroundNew(), picture));
    ClickSave(fx);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QMap<QString, QByteArray> saved = FolderFiles(data + QStringLiteral("Custom"));
    ASSERT_EQ(saved.size(), 4);
    const QByteArray menu = ReadTestFile(data + QStringLiteral("MENU.LST"));
    ASSERT_TRUE(QString::fromUtf8(menu).contains(QStringLiteral("default 2")));
    const QMap<QString, QByteArray> reference = FolderFiles(defaults);
    ASSERT_NE(ReadTestFile(modify + QStringLiteral("/gfxboot.cfg")), ReadTestFile(defaults + QStringLiteral("/gfxboot.cfg")));

    ClickRestore(fx);

    EXPECT_TRUE(dlg::takeShownMessages().isEmpty()); // it asks nothing and says nothing
    // The working copy is a fresh copy of the reference copy.
    EXPECT_EQ(ReadTestFile(modify + QStringLiteral("/gfxboot.cfg")), ReadTestFile(defaults + QStringLiteral("/gfxboot.cfg")));
    EXPECT_EQ(ReadTestFile(modify + QStringLiteral("/16x16.fnt")), ReadTestFile(defaults + QStringLiteral("/16x16.fnt")));
    EXPECT_EQ(ReadTestFile(modify + QStringLiteral("/back.jpg")), ReadTestFile(defaults + QStringLiteral("/back.jpg")));
    EXPECT_FALSE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_EQ(FolderFiles(defaults), reference);
    // The saved archive is gone, the factory desktop picture is back.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("MSG.ok")));
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("DeskTop.jpg")), ReadTestFile(data + QStringLiteral("Desk.tmp")));
    EXPECT_FALSE(QFileInfo::exists(form.TempDesktopNew()));
    EXPECT_FALSE(QFileInfo::exists(form.TempBackgroundNew()));
    // The editor shows the factory theme values; the default entry and the
    // timeout are those MENU.LST holds, which the restore does not touch.
    EXPECT_EQ(form.Settings().MenuFontSize, 12);
    EXPECT_EQ(form.Settings().MenuFont, QStringLiteral("黑体"));
    EXPECT_EQ(form.Settings().MenuFontSizeAtLoad, 12);
    EXPECT_FALSE(form.CustomBackground());
    EXPECT_EQ(Control<QLineEdit>(form, "edt_defaultItem")->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<QLineEdit>(form, "edt_timeout")->text(), QStringLiteral("9"));
    // What the save wrote for the kit stays.
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), menu);
    QMap<QString, QByteArray> custom = FolderFiles(data + QStringLiteral("Custom"));
    EXPECT_EQ(custom.take(QStringLiteral("MESSAGE")), saved.value(QStringLiteral("MESSAGE")));
    EXPECT_EQ(custom.take(QStringLiteral("MENU.LST")), saved.value(QStringLiteral("MENU.LST")));
    EXPECT_EQ(custom.take(QStringLiteral("Desk.jpg")), picture);
    EXPECT_EQ(custom.take(QStringLiteral("MYSET")), ReadTestFile(data + QStringLiteral("MYSET")));
    EXPECT_TRUE(custom.isEmpty());

    // A save after the restore packs the factory theme again and leaves the
    // menu as the last save wrote it.
    ClickSave(fx);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("MENU.LST")), menu);
}

TEST(Restore, TwiceGivesTheSameFilesAsOnce)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString data = fx.kit().dataPath();
    fx.form().Settings().MenuFontSize = 13;
    ClickSave(fx);
    ClickRestore(fx);
    const QMap<QString, QByteArray> once = FolderFiles(data);
    const QMap<QString, QByteArray> tempOnce = FolderFiles(fx.form().TempPath());
    ClickRestore(fx);
    EXPECT_EQ(FolderFiles(data), once);
    EXPECT_EQ(FolderFiles(fx.form().TempPath()), tempOnce);
    EXPECT_TRUE(dlg::takeShownMessages().size() == 2); // only the save's two
}

TEST(Restore, ItemsGetTheirFactorySelection)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    ClickSave(fx); // makes Custom
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("MYSET"), kNothingSelected));
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("Custom/MYSET"), kNothingSelected));
    // One item in memory, as the item dialog leaves it, ticked against its
    // factory selection.
    TItemRec item;
    item.Name = QStringLiteral("装机必备软件");
    item.Selected = true;
    form.CustomDiyClass()->Items().push_back(item);

    ClickRestore(fx);

    EXPECT_FALSE(form.CustomDiyClass()->Items().front().Selected);
    TCustomDiyClass* c = form.CustomDiyClass();
    EXPECT_TRUE(c->Selected(QStringLiteral("浏览器主页")));
    EXPECT_TRUE(c->Selected(QStringLiteral("桌面快捷图标")));
    EXPECT_FALSE(c->Selected(QStringLiteral("装机必备软件")));
    EXPECT_TRUE(c->Selected(QStringLiteral("开机加速优化")));
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("Custom/MYSET")), ReadTestFile(data + QStringLiteral("MYSET")));
    EXPECT_TRUE(dlg::takeShownMessages().size() == 2);
}

TEST(Restore, WithoutTheCatalogueItemsKeepTheirFlags)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("Res.7z")));
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("MYSET"), kNothingSelected));
    TItemRec item;
    item.Name = QStringLiteral("浏览器主页");
    item.Selected = true;
    form.CustomDiyClass()->Items().push_back(item);

    ClickRestore(fx);

    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_TRUE(form.CustomDiyClass()->Items().front().Selected);
    // The in-memory flag is written back; the others stay as they were.
    TCustomDiyClass* c = form.CustomDiyClass();
    EXPECT_TRUE(c->Selected(QStringLiteral("浏览器主页")));
    EXPECT_FALSE(c->Selected(QStringLiteral("桌面快捷图标")));
    EXPECT_FALSE(c->Selected(QStringLiteral("开机加速优化")));
    // No save yet: no Custom folder is made by the restore.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Custom")));
}

// The working copy cannot be moved out of the way (here a mount point, which
// cannot be renamed, as a folder holding a file another program keeps open
// on Windows): the restore says so, the edited theme stays as it was, and
// the next save through the window works.
TEST(Restore, ThatCannotMoveTheWorkingCopySaysSoAndTheNextSaveWorks)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.ModifyDir();
    form.Settings().MenuFontSize = 14;
    ClickSave(fx);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray archive = ReadTestFile(data + QStringLiteral("msg.ok"));
    const QMap<QString, QByteArray> working = FolderFiles(modify);
    ASSERT_FALSE(archive.isEmpty());
    if (!BindFolderOnItself(modify, true))
        GTEST_SKIP() << "this process may not mount (root on Linux only)";
    struct Unbind {
        QString folder;
        ~Unbind() { BindFolderOnItself(folder, false); }
    } unbind{modify};

    ClickRestore(fx);

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, dlg::Icon::Error);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("没有恢复默认主题"))) << qPrintable(shown.first().text);
    EXPECT_TRUE(shown.first().text.contains(platform::displayPath(modify))) << qPrintable(shown.first().text);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("编辑过的主题原样保留"))) << qPrintable(shown.first().text);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("msg.ok")), archive);
    EXPECT_EQ(FolderFiles(modify), working);
    EXPECT_EQ(form.Settings().MenuFontSize, 14);

    // The editing goes on: another change, saved through the window.
    form.Settings().MenuFontSize = 15;
    ClickSave(fx);
    const QList<dlg::Shown> saved = dlg::takeShownMessages();
    ASSERT_FALSE(saved.isEmpty());
    for (const dlg::Shown& m : saved)
        EXPECT_NE(m.icon, dlg::Icon::Error) << qPrintable(m.text);
    EXPECT_TRUE(saved.last().text.contains(QStringLiteral("保存操作完成"))) << qPrintable(saved.last().text);
    EXPECT_NE(ReadTestFile(data + QStringLiteral("msg.ok")), archive);
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("Custom/MESSAGE")), ReadTestFile(data + QStringLiteral("msg.ok")));
}
