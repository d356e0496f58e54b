// The restore button on the real window: the factory theme comes back in the
// editor while the results of an earlier save stay in Custom; the add-on
// items get their factory selection.
#include "controls.h"
#include "archives.h"
#include "form_fixture.h"
#include "SystemFeatures.h"

#include "gui/controls/EventLabel.h"
#include "core/session/ItemCatalogue.h"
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

void clickSave(FormFixture& fx)
{
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_SaveSetting")));
    waitForSaveEnd(fx.form());
}

void clickRestore(FormFixture& fx)
{
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_recoveryDefault")));
}

// Every item unticked, in the data folder's MYSET and (when it exists) in Custom.
const QByteArray kNothingSelected = "[Kestovan]\r\n浏览器主页=0\r\n桌面快捷图标=0\r\n装机必备软件=0\r\n开机加速优化=0\r\n";

} // namespace

TEST(Restore, AfterASaveShowsTheFactoryThemeAndKeepsTheSavedResults)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.modifyDir();
    const QString defaults = form.defaultDir();

    // Edit and save: menu size and position, default entry and timeout, a
    // new desktop picture and a new boot background.
    form.settings().menuFontSize = 14;
    form.settings().menuX += 40;
    control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("3"));
    control<QLineEdit>(form, "edt_timeout")->setText(QStringLiteral("9"));
    const QByteArray picture = readTestFile(data + QStringLiteral("Back.tmp"));
    ASSERT_TRUE(writeTestFile(form.tempDesktopNew(), picture));
    ASSERT_TRUE(writeTestFile(form.tempBackgroundNew(), picture));
    clickSave(fx);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QMap<QString, QByteArray> saved = folderFiles(data + QStringLiteral("Custom"));
    ASSERT_EQ(saved.size(), 4);
    const QByteArray menu = readTestFile(data + QStringLiteral("MENU.LST"));
    ASSERT_TRUE(QString::fromUtf8(menu).contains(QStringLiteral("default 2")));
    const QMap<QString, QByteArray> reference = folderFiles(defaults);
    ASSERT_NE(readTestFile(modify + QStringLiteral("/gfxboot.cfg")), readTestFile(defaults + QStringLiteral("/gfxboot.cfg")));

    clickRestore(fx);

    EXPECT_TRUE(dlg::takeShownMessages().isEmpty()); // it asks nothing and says nothing
    // The working copy is a fresh copy of the reference copy.
    EXPECT_EQ(readTestFile(modify + QStringLiteral("/gfxboot.cfg")), readTestFile(defaults + QStringLiteral("/gfxboot.cfg")));
    EXPECT_EQ(readTestFile(modify + QStringLiteral("/16x16.fnt")), readTestFile(defaults + QStringLiteral("/16x16.fnt")));
    EXPECT_EQ(readTestFile(modify + QStringLiteral("/back.jpg")), readTestFile(defaults + QStringLiteral("/back.jpg")));
    EXPECT_FALSE(QFileInfo::exists(modify + QStringLiteral("/chs.txt")));
    EXPECT_EQ(folderFiles(defaults), reference);
    // The saved archive is gone, the factory desktop picture is back.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("MSG.ok")));
    EXPECT_EQ(readTestFile(data + QStringLiteral("DeskTop.jpg")), readTestFile(data + QStringLiteral("Desk.tmp")));
    EXPECT_FALSE(QFileInfo::exists(form.tempDesktopNew()));
    EXPECT_FALSE(QFileInfo::exists(form.tempBackgroundNew()));
    // The editor shows the factory theme values; the default entry and the
    // timeout are those MENU.LST holds, which the restore does not touch.
    EXPECT_EQ(form.settings().menuFontSize, 12);
    EXPECT_EQ(form.settings().menuFont, QStringLiteral("黑体"));
    EXPECT_EQ(form.settings().menuFontSizeAtLoad, 12);
    EXPECT_FALSE(form.customBackground());
    EXPECT_EQ(control<QLineEdit>(form, "edt_defaultItem")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLineEdit>(form, "edt_timeout")->text(), QStringLiteral("9"));
    // What the save wrote for the kit stays.
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), menu);
    QMap<QString, QByteArray> custom = folderFiles(data + QStringLiteral("Custom"));
    EXPECT_EQ(custom.take(QStringLiteral("MESSAGE")), saved.value(QStringLiteral("MESSAGE")));
    EXPECT_EQ(custom.take(QStringLiteral("MENU.LST")), saved.value(QStringLiteral("MENU.LST")));
    EXPECT_EQ(custom.take(QStringLiteral("Desk.jpg")), picture);
    EXPECT_EQ(custom.take(QStringLiteral("MYSET")), readTestFile(data + QStringLiteral("MYSET")));
    EXPECT_TRUE(custom.isEmpty());

    // A save after the restore packs the factory theme again and leaves the
    // menu as the last save wrote it.
    clickSave(fx);
    EXPECT_EQ(dlg::takeShownMessages().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("msg.ok")));
    EXPECT_EQ(readTestFile(data + QStringLiteral("MENU.LST")), menu);
}

TEST(Restore, TwiceGivesTheSameFilesAsOnce)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString data = fx.kit().dataPath();
    fx.form().settings().menuFontSize = 13;
    clickSave(fx);
    clickRestore(fx);
    const QMap<QString, QByteArray> once = folderFiles(data);
    const QMap<QString, QByteArray> tempOnce = folderFiles(fx.form().tempPath());
    clickRestore(fx);
    EXPECT_EQ(folderFiles(data), once);
    EXPECT_EQ(folderFiles(fx.form().tempPath()), tempOnce);
    EXPECT_TRUE(dlg::takeShownMessages().size() == 2); // only the save's two
}

TEST(Restore, ItemsGetTheirFactorySelection)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    clickSave(fx); // makes Custom
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("MYSET"), kNothingSelected));
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("Custom/MYSET"), kNothingSelected));
    // One item in memory, as the item dialog leaves it, ticked against its
    // factory selection.
    CatalogueItem item;
    item.name = QStringLiteral("装机必备软件");
    item.selected = true;
    form.catalogue()->items().push_back(item);

    clickRestore(fx);

    EXPECT_FALSE(form.catalogue()->items().front().selected);
    ItemCatalogue* c = form.catalogue();
    EXPECT_TRUE(c->selected(QStringLiteral("浏览器主页")));
    EXPECT_TRUE(c->selected(QStringLiteral("桌面快捷图标")));
    EXPECT_FALSE(c->selected(QStringLiteral("装机必备软件")));
    EXPECT_TRUE(c->selected(QStringLiteral("开机加速优化")));
    EXPECT_EQ(readTestFile(data + QStringLiteral("Custom/MYSET")), readTestFile(data + QStringLiteral("MYSET")));
    EXPECT_TRUE(dlg::takeShownMessages().size() == 2);
}

TEST(Restore, WithoutTheCatalogueItemsKeepTheirFlags)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("Res.7z")));
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("MYSET"), kNothingSelected));
    CatalogueItem item;
    item.name = QStringLiteral("浏览器主页");
    item.selected = true;
    form.catalogue()->items().push_back(item);

    clickRestore(fx);

    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    EXPECT_TRUE(form.catalogue()->items().front().selected);
    // The in-memory flag is written back; the others stay as they were.
    ItemCatalogue* c = form.catalogue();
    EXPECT_TRUE(c->selected(QStringLiteral("浏览器主页")));
    EXPECT_FALSE(c->selected(QStringLiteral("桌面快捷图标")));
    EXPECT_FALSE(c->selected(QStringLiteral("开机加速优化")));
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
    MainWindow& form = fx.form();
    const QString data = fx.kit().dataPath();
    const QString modify = form.modifyDir();
    form.settings().menuFontSize = 14;
    clickSave(fx);
    ASSERT_EQ(dlg::takeShownMessages().size(), 2);
    const QByteArray archive = readTestFile(data + QStringLiteral("msg.ok"));
    const QMap<QString, QByteArray> working = folderFiles(modify);
    ASSERT_FALSE(archive.isEmpty());
    if (!bindFolderOnItself(modify, true))
        GTEST_SKIP() << "this process may not mount (root on Linux only)";
    struct Unbind {
        QString folder;
        ~Unbind() { bindFolderOnItself(folder, false); }
    } unbind{modify};

    clickRestore(fx);

    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, dlg::Icon::Error);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("没有恢复默认主题"))) << qPrintable(shown.first().text);
    EXPECT_TRUE(shown.first().text.contains(platform::displayPath(modify))) << qPrintable(shown.first().text);
    EXPECT_TRUE(shown.first().text.contains(QStringLiteral("编辑过的主题原样保留"))) << qPrintable(shown.first().text);
    EXPECT_EQ(readTestFile(data + QStringLiteral("msg.ok")), archive);
    EXPECT_EQ(folderFiles(modify), working);
    EXPECT_EQ(form.settings().menuFontSize, 14);

    // The editing goes on: another change, saved through the window.
    form.settings().menuFontSize = 15;
    clickSave(fx);
    const QList<dlg::Shown> saved = dlg::takeShownMessages();
    ASSERT_FALSE(saved.isEmpty());
    for (const dlg::Shown& m : saved)
        EXPECT_NE(m.icon, dlg::Icon::Error) << qPrintable(m.text);
    EXPECT_TRUE(saved.last().text.contains(QStringLiteral("保存操作完成"))) << qPrintable(saved.last().text);
    EXPECT_NE(readTestFile(data + QStringLiteral("msg.ok")), archive);
    EXPECT_EQ(readTestFile(data + QStringLiteral("Custom/MESSAGE")), readTestFile(data + QStringLiteral("msg.ok")));
}
