// The boot menu files: menus of the shapes found in real kits read line by
// line, saved with exactly the lines the user changed, the guards of the two
// menu edits, and the PCRE2 wrapper.
#include "core/formats/MenuFile.h"
#include "core/platform/FileNames.h"
#include "core/session/CaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "textfiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class MenuFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The name as the kit folder resolves it, in any letter case.
    QString inKit(const char* name) const { return CaseFolder(m_dir.path()).file(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir m_dir;
};

// A menu in the style of a Chinese boot-disk kit, CR LF, no final break.
const QByteArray kKitMenu = "color white/cyan black/light-gray\r\ntimeout 5\r\ndefault 0\r\ngfxmenu /boot/message\r\n\r\n"
                            "title \xE3\x80\x90" "01\xE3\x80\x91 WinPE\r\nkernel /boot/pe\r\n\r\n"
                            "title \xE3\x80\x90" "02\xE3\x80\x91 DiskTool\r\nkernel /boot/disk";

// A shape many public menus have: comments that hold keywords, entries that
// save their number, a conditional entry and titles with keywords in them.
const QByteArray kCommented = "# menu for the rescue stick\n"
                              "#timeout 30\n"
                              "  # default 4\n"
                              "timeout 10\n"
                              "default 0\n"
                              "\n"
                              "title Boot default 1 (safe)\n"
                              "savedefault 0\n"
                              "chainloader (hd0)+1\n"
                              "\n"
                              "iftitle [find /pe.iso] Start PE, timeout 3\n"
                              "map /pe.iso (0xff)\n"
                              "\n"
                              "title\tMemory test\n"
                              "savedefault 0\n"
                              "default 2\n"
                              "kernel /memtest\n";

TEST_F(MenuFileTest, RealWorldMenuShapesSavedWithOnlyTheUsersChanges)
{
    const char* const untouched = nullptr; // the edit left as the window showed it
    const struct {
        const char* what;
        QByteArray before;
        QString defaultShown, timeoutShown; // what the edits show at load
        int titles;
        const char* entry;   // what the user leaves in the default-entry edit
        const char* timeout; // and in the timeout edit
        QByteArray after;
    } cases[] = {
        {"kit menu, untouched", kKitMenu, QStringLiteral("1"), QStringLiteral("5"), 2, untouched, untouched, kKitMenu},
        {"kit menu, both set", kKitMenu, QStringLiteral("1"), QStringLiteral("5"), 2, "3", "9",
         QByteArray(kKitMenu).replace("timeout 5", "timeout 9").replace("default 0", "default 2")},
        {"tabs and runs of blanks keep their spelling", "default\t\t0\ntimeout   5\ntitle a\ntitle b\ntitle c\n",
         QStringLiteral("1"), QStringLiteral("5"), 3, "3", "12",
         "default\t\t2\ntimeout   12\ntitle a\ntitle b\ntitle c\n"},
        {"equals signs", "timeout=30\r\ndefault = 1\r\ntitle a\r\ntitle b\r\n", QStringLiteral("2"),
         QStringLiteral("30"), 2, "1", untouched, "timeout=30\r\ndefault = 0\r\ntitle a\r\ntitle b\r\n"},
        {"default saved stays, the timeout is written", "default saved\ntimeout 30\ntitle a\nsavedefault\n",
         QString(), QStringLiteral("30"), 1, "1", "8", "default saved\ntimeout 8\ntitle a\nsavedefault\n"},
        {"timeout -1 stays", "timeout -1\ndefault 0\ntitle a\ntitle b\n", QStringLiteral("1"), QString(), 2,
         "2", "9", "timeout -1\ndefault 1\ntitle a\ntitle b\n"},
        {"no default line: none invented", "timeout 30\r\ntitle a\r\ntitle b\r\n", QString(),
         QStringLiteral("30"), 2, untouched, untouched, "timeout 30\r\ntitle a\r\ntitle b\r\n"},
        {"no default line: the user's value is added behind the timeout", "timeout 30\r\ntitle a\r\ntitle b",
         QString(), QStringLiteral("30"), 2, "2", untouched, "timeout 30\r\ndefault 1\r\ntitle a\r\ntitle b"},
        {"neither line: both added at the start, after the byte-order mark",
         "\xEF\xBB\xBFtitle a\nboot\n", QString(), QString(), 1, "1", "7",
         "\xEF\xBB\xBFtimeout 7\ndefault 0\ntitle a\nboot\n"},
        {"added behind a last line without a line break", "timeout 30", QString(), QStringLiteral("30"), 0, "2",
         untouched, "timeout 30\r\ndefault 1"},
        {"comments, savedefault, iftitle, titles with keywords, commands of an entry", kCommented,
         QStringLiteral("1"), QStringLiteral("10"), 2, "2", "6",
         QByteArray(kCommented).replace("timeout 10\n", "timeout 6\n").replace("\ndefault 0\n", "\ndefault 1\n")},
        {"the last line of the global part counts", "default 3\ndefault 1 # second\ntimeout 5\ntitle a\ntitle b\n",
         QStringLiteral("2"), QStringLiteral("5"), 2, "1", untouched,
         "default 3\ndefault 0 # second\ntimeout 5\ntitle a\ntitle b\n"},
        {"007 is read as 7, kept untouched, a new value written plainly",
         "TIMEOUT 007\nDefault 0\nTitle a\nTITLE\tb\n", QStringLiteral("1"), QStringLiteral("7"), 2, untouched,
         "12", "TIMEOUT 12\nDefault 0\nTitle a\nTITLE\tb\n"},
        {"0 typed in the default-entry edit writes entry 0, never -1", "timeout 5\ndefault 1\ntitle a\ntitle b\n",
         QStringLiteral("2"), QStringLiteral("5"), 2, "0", untouched, "timeout 5\ndefault 0\ntitle a\ntitle b\n"},
        {"GBK menu: every other byte stays", readBytes(fixture("menu_gbk.lst")), QStringLiteral("1"),
         QStringLiteral("10"), 2, "2", "9",
         readBytes(fixture("menu_gbk.lst")).replace("timeout 10", "timeout 9").replace("default 0", "default 1")},
        {"lone CR line ends", "timeout 5\rdefault 0\rtitle a\rtitle b\r", QStringLiteral("1"), QStringLiteral("5"),
         2, "2", untouched, "timeout 5\rdefault 1\rtitle a\rtitle b\r"},
        {"words that only begin like keywords", "timeouts 5\ndefaults 1\ntitles x\ntitle=y\ntitle\n", QString(),
         QString(), 0, untouched, untouched, "timeouts 5\ndefaults 1\ntitles x\ntitle=y\ntitle\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path("MENU.LST"), c.before);
        writeBytes(path("gfba"), c.before);
        ThemeSettings s;
        const platform::Result<void> read = readMenuValues(s, inKit("GFBA"), inKit("Menu.lst"));
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_EQ(defaultEntryShown(s), c.defaultShown);
        EXPECT_EQ(s.timeout, c.timeoutShown);
        EXPECT_EQ(int(s.menuTitleCount), c.titles);

        const QString entry = c.entry ? QString::fromLatin1(c.entry) : defaultEntryShown(s);
        const QString timeout = c.timeout ? QString::fromLatin1(c.timeout) : s.timeout;
        const platform::Result<MenuChange> change = menuChangeFromEdits(entry, timeout, s);
        ASSERT_TRUE(change) << change.error().toStdString();
        ASSERT_TRUE(updateMenuFile(path("MENU.LST"), *change));
        EXPECT_EQ(readBytes(path("MENU.LST")), c.after);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("MENU.LST"), QStringLiteral("gfba")}));

        // Read again, the file shows what was saved, and a second untouched
        // save changes nothing.
        ThemeSettings again;
        static_cast<void>(readMenuValues(again, path("gfba"), path("MENU.LST")));
        const platform::Result<MenuChange> untouched = menuChangeFromEdits(defaultEntryShown(again), again.timeout, again);
        ASSERT_TRUE(untouched);
        EXPECT_TRUE(untouched->isEmpty());
    }
}

TEST_F(MenuFileTest, TitlesAndValuesAsTheWindowShowsThem)
{
    writeBytes(path("gfba"), readBytes(fixture("gfba")));
    writeBytes(path("MENU.LST"), "default saved\r\ntimeout -1\r\n");
    ThemeSettings s;
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitleCount, 3);
    EXPECT_EQ(s.menuTitles, u8("【01】 启动 WinPE\r\n\r\n【02】 磁盘工具\r\n\r\n【03】 重启\r\n\r\n"));
    // Values that are no numbers are left to the menu: nothing to show.
    EXPECT_EQ(s.defaultEntry, QString());
    EXPECT_EQ(s.defaultEntryOther, QStringLiteral("saved"));
    EXPECT_EQ(s.timeout, QString());
    EXPECT_EQ(s.timeoutOther, QStringLiteral("-1"));

    // GBK titles are read as GB18030; a missing gfba keeps the titles.
    writeBytes(path("gfba"), gbk(u8("title 【01】 运行 WinPE\r\ntitle\t磁盘工具\r\n")));
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitles, u8("【01】 运行 WinPE\r\n\r\n磁盘工具\r\n\r\n"));
    // A GBK title whose bytes happen to be valid UTF-8 ("拢陇楼" is C2 A3 C2
    // A4 C2 A5 in GBK) is GBK too when another title is not UTF-8, as the
    // boot screen program reads the menu; alone it reads as UTF-8 there and
    // here alike.
    writeBytes(path("gfba"), gbk(u8("title 拢陇楼\r\ntitle 【01】 运行\r\n")));
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitles, u8("拢陇楼\r\n\r\n【01】 运行\r\n\r\n"));
    writeBytes(path("gfba"), gbk(u8("title 拢陇楼\r\n")));
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitles, QStringLiteral("\u00A3\u00A4\u00A5\r\n\r\n"));
    writeBytes(path("gfba"), gbk(u8("title 【01】 运行 WinPE\r\ntitle\t磁盘工具\r\n")));
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    ASSERT_TRUE(QFile::remove(path("gfba")));
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitleCount, 2);

    // The preview's label holds the entries that can be seen; a huge menu
    // still counts every entry.
    EXPECT_EQ(menuLabelText(s.menuTitles), u8("【01】 运行 WinPE\n\n磁盘工具\n\n"));
    QByteArray huge;
    for (int i = 1; i <= kMenuLabelMaxTitles + 500; ++i)
        huge += "title entry " + QByteArray::number(i) + "\r\n";
    writeBytes(path("gfba"), huge);
    ASSERT_TRUE(readMenuValues(s, path("gfba"), path("MENU.LST")));
    EXPECT_EQ(s.menuTitleCount, kMenuLabelMaxTitles + 500);
    const QString label = menuLabelText(s.menuTitles);
    EXPECT_EQ(label.count(u'\n'), 2 * kMenuLabelMaxTitles);
    EXPECT_TRUE(label.endsWith(QStringLiteral("entry %1\n\n").arg(kMenuLabelMaxTitles))) << label.right(40).toStdString();
}

// The three ways a menu starts without the boot screen, read as the boot
// loader reads the lines: the global part only, comments and entries not,
// the last global timeout, GBK menus byte by byte like UTF-8 ones.
TEST(MenuBootScreen, MenusThatNeverShowTheBootScreenAreRecognised)
{
    using S = BootScreenSkip;
    const QByteArray kitGbk = gbk(u8("color white/cyan black/light-gray\r\ntimeout 5\r\ndefault 0\r\n"
                                     "gfxmenu /boot/kestovan/message\r\n\r\ntitle 【01】运行 Win10PE\r\n"
                                     "map /boot/w10pe.iso (0xff)\r\n\r\ntitle 【02】从本地硬盘启动\r\nchainloader (hd0)+1"));
    // A GBK title line whose bytes hold "password" after a lead byte is no
    // command: the first word starts with the lead byte.
    const QByteArray gbkWord = gbk(u8("timeout 3\n运password\ngfxmenu /message\ntitle 密码\npassword x\n"));
    const struct {
        const char* what;
        QByteArray menu;
        QList<S> skips;
    } cases[] = {
        {"kit menu", kKitMenu, {}},
        {"GBK kit menu", kitGbk, {}},
        {"kit menu, timeout 0", QByteArray(kKitMenu).replace("timeout 5", "timeout 0"), {S::TimeoutZero}},
        {"GBK kit menu, timeout 0", QByteArray(kitGbk).replace("timeout 5", "timeout 0"), {S::TimeoutZero}},
        {"timeout=00 behind a byte-order mark", "\xEF\xBB\xBFtimeout=00\ngfxmenu /message\ntitle a\n", {S::TimeoutZero}},
        {"timeout 0 with a trailing blank, CR line ends", "gfxmenu /message\rtimeout 0 \rtitle a\r", {S::TimeoutZero}},
        {"the last global timeout counts", "timeout 0\ntimeout 3\ngfxmenu /message\ntitle a\n", {}},
        {"the last global timeout counts, 0", "timeout 3\ntimeout 0\ngfxmenu /message\ntitle a\n", {S::TimeoutZero}},
        {"commented timeout 0", "#timeout 0\n  # timeout 0\ntimeout 10\ngfxmenu /message\ntitle a\n", {}},
        {"timeout 0 inside an entry", "timeout 5\ngfxmenu /message\ntitle a\ntimeout 0\n", {}},
        {"timeout -1 is no 0", "timeout -1\ngfxmenu /message\ntitle a\n", {}},
        {"global password", "timeout 5\npassword --md5 $1$gNe0$D9Vds\ngfxmenu /message\ntitle a\n", {S::Password}},
        {"PASSWORD=secret", "PASSWORD=secret\ngfxmenu /message\ntitle a\n", {S::Password}},
        {"password of one entry", "timeout 5\ngfxmenu /message\ntitle a\npassword secret\nkernel /a\n", {}},
        {"lock in an entry, a word like password", "passwords 1\ngfxmenu /message\ntitle a\nlock\n", {}},
        {"no gfxmenu", "timeout 5\ndefault 0\ntitle a\nkernel /a\n", {S::NoGfxmenu}},
        {"gfxmenu only inside an entry", "timeout 5\ntitle theme\ngfxmenu /message\n", {S::NoGfxmenu}},
        {"commented gfxmenu", "timeout 5\n#gfxmenu /message\ntitle a\n", {S::NoGfxmenu}},
        {"gfxmenu behind an iftitle", "timeout 5\niftitle [find /x] x\ngfxmenu /message\ntitle a\n", {S::NoGfxmenu}},
        {"GFXMENU in capitals after a tab", "\tGFXMENU\t/message\ntitle a\n", {}},
        {"no entries at all, gfxmenu", "timeout 5\ngfxmenu /message\n", {}},
        {"empty file", "", {S::NoGfxmenu}},
        {"GBK word holding password", gbkWord, {}},
        {"all three", "password x\ntimeout 0\ntitle a\ngfxmenu /message\n", {S::TimeoutZero, S::Password, S::NoGfxmenu}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bootScreenSkips(c.menu), c.skips) << c.what;
}

TEST(MenuGuards, EditsKeepTheMenusOwnValues)
{
    ThemeSettings s;
    s.menuTitleCount = 5;
    s.defaultEntry = QStringLiteral("7"); // an entry the editor does not list (iftitle)
    s.timeout = QStringLiteral("60");
    const struct {
        QString (*guard)(const QString&, const ThemeSettings&);
        const char* typed;
        const char* kept;
    } cases[] = {
        {guardDefaultEntryText, "8", "8"}, // the menu's own value is kept
        {guardDefaultEntryText, "9", "5"}, // anything else over the titles is held to them
        {guardDefaultEntryText, "0", "0"},
        {guardDefaultEntryText, "", "8"},
        {guardDefaultEntryText, "-1", "8"},
        {guardTimeoutText, "60", "60"},
        {guardTimeoutText, "45", "30"},
        {guardTimeoutText, "0", "0"},
        {guardTimeoutText, "", "60"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.guard(QString::fromLatin1(c.typed), s), QString::fromLatin1(c.kept)) << c.typed;

    // A menu that gives nothing: an emptied edit stays empty, and no title
    // count holds the default entry down to 0.
    ThemeSettings none;
    EXPECT_EQ(guardDefaultEntryText(QString(), none), QString());
    EXPECT_EQ(guardDefaultEntryText(QStringLiteral("3"), none), QStringLiteral("3"));
    EXPECT_EQ(guardTimeoutText(QString(), none), QString());

    const platform::Result<MenuChange> change = menuChangeFromEdits(QStringLiteral("x"), QString(), none);
    EXPECT_FALSE(change);
    EXPECT_TRUE(change.error().contains(QStringLiteral("默认启动"))) << change.error().toStdString();
}

TEST_F(MenuFileTest, UnreadableOrTooLargeMenuIsNamedAndKeptWhole)
{
    const platform::Result<void> missing = updateMenuFile(path("MENU.LST"), MenuChange{1, 5});
    ASSERT_FALSE(missing);
    // The path as the system writes it (backslashes on Windows).
    EXPECT_EQ(missing.error(), QStringLiteral("找不到菜单文件 %1。").arg(QDir::toNativeSeparators(path("MENU.LST"))));
    EXPECT_TRUE(files().isEmpty());

    // Over the limit: a sparse file is enough.
    writeBytes(path("MENU.LST"), "timeout 5\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(path("MENU.LST")).constData(), kMaxMenuFileBytes + 1), 0);
    ThemeSettings s;
    s.timeout = QStringLiteral("9");
    const platform::Result<void> read = readMenuValues(s, path("gfba"), path("MENU.LST"));
    EXPECT_FALSE(read);
    EXPECT_TRUE(read.error().contains(QDir::toNativeSeparators(path("MENU.LST")))) << read.error().toStdString();
    EXPECT_TRUE(read.error().contains(QStringLiteral("太大"))) << read.error().toStdString();
    EXPECT_EQ(s.timeout, QString());
    const platform::Result<void> large = updateMenuFile(path("MENU.LST"), MenuChange{1, 5});
    ASSERT_FALSE(large);
    EXPECT_TRUE(large.error().contains(QDir::toNativeSeparators(path("MENU.LST"))) && large.error().contains(QStringLiteral("太大")))
        << qPrintable(large.error());
    EXPECT_EQ(QFileInfo(path("MENU.LST")).size(), kMaxMenuFileBytes + 1);
}

TEST_F(MenuFileTest, LinkedMenuFileHasItsTargetReplaced)
{
    // MENU.LST -> link2 -> boot/menu.lst: the chain stays, the target changes.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("boot")));
    writeBytes(path("boot/menu.lst"), "timeout 5\r\ndefault 0\r\ntitle a\r\ntitle b\r\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("boot/menu.lst"), path("link2")));
    ASSERT_TRUE(QFile::link(QStringLiteral("link2"), path("MENU.LST")));
    // Windows makes shortcut files, which are no links to the file system.
    if (platform::entryKind(path("MENU.LST")) != platform::EntryKind::Link)
        GTEST_SKIP() << "this system makes no symbolic links here";
    ASSERT_TRUE(updateMenuFile(path("MENU.LST"), MenuChange{1, std::nullopt}));
    EXPECT_TRUE(QFileInfo(path("MENU.LST")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("link2")).isSymLink());
    EXPECT_EQ(readBytes(path("boot/menu.lst")), "timeout 5\r\ndefault 1\r\ntitle a\r\ntitle b\r\n");
    EXPECT_EQ(QDir(path("boot")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("menu.lst")});

    // A loop of links is refused, nothing written.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop2"), path("loop1")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop1"), path("loop2")));
    const platform::Result<void> loop = updateMenuFile(path("loop1"), MenuChange{1, 5});
    ASSERT_FALSE(loop);
    EXPECT_TRUE(loop.error().contains(QDir::toNativeSeparators(path("loop1")))) << qPrintable(loop.error());
}

TEST_F(MenuFileTest, LargeHostileMenuValuesFile)
{
    // One very long title line and many keyword fragments: read without harm.
    QByteArray big = "default 1\r\ntitle " + QByteArray(2 * 1024 * 1024, 'a') + "\r\n";
    for (int i = 0; i < 20000; ++i)
        big += "titl defaul timeou ";
    big += "\xF0\x28\x8C\x28"; // invalid UTF-8 at the end: read as GB18030
    writeBytes(path("gfba"), big);
    ThemeSettings s;
    static_cast<void>(readMenuValues(s, path("gfba"), path("gfba")));
    EXPECT_EQ(s.defaultEntry, QStringLiteral("1"));
    EXPECT_EQ(s.menuTitleCount, 1);
    EXPECT_EQ(s.menuTitles.size(), 2 * 1024 * 1024 + 4);
}

} // namespace
