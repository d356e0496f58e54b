// The add-on catalogue against real encrypted Res.7z archives made and
// unpacked by the installed 7zz.
#include "core/session/SevenZip.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/Settings.h"
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "tests/support/SystemFeatures.h"
#include "core/platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// The catalogue the cases share. The sections count from 0 in file order, [Config] included:
// Config 0, WinPE Tools 1, NoPicture 2, Office 3, Games 4. They differ on purpose: missing keys, a
// missing png, decimal, hexadecimal and unreadable numbers, and an img list with stray spaces and
// an empty element. Changing an entry shifts the values expected in
// ReadsItemsFromTheEncryptedArchive.
const QByteArray kConfig = "[Config]\r\n"
                           "show=0\r\n"
                           "[WinPE Tools]\r\n"
                           "png=pics/tools.png\r\n"
                           "img= a.png, b c.png,,d.png \r\n"
                           "[NoPicture]\r\n"
                           "show=1\r\n"
                           "[Office]\r\n"
                           "png=pics/office.png\r\n"
                           "show=0\r\n"
                           "sel=0x0\r\n"
                           "[Games]\r\n"
                           "png=pics/games.png\r\n"
                           "show=zero\r\n"
                           "sel=0x10\r\n";

class CatalogueTest : public ::testing::Test {
protected:
    KitFolder kit{false};

    // Ends with a slash, so file names are appended directly; kit.root() and kit.tempPath() have
    // none and need one added.
    QString data() const { return kit.dataPath(); }
    QString scratch(const QString& name) const { return kit.root() + QStringLiteral("/scratch/") + name; }
    QString archive() const { return data() + QStringLiteral("Res.7z"); }

    // The catalogue's source files in a fresh folder.
    QString writeSource(const QString& name, const QByteArray& config = kConfig)
    {
        const QString src = scratch(name);
        writeTestFile(src + QStringLiteral("/Config.ini"), config);
        writeTestFile(src + QStringLiteral("/pics/tools.png"), "tools picture");
        writeTestFile(src + QStringLiteral("/pics/office.png"), "office picture");
        writeTestFile(src + QStringLiteral("/pics/games.png"), "games picture");
        return src;
    }

    void makeArchive(const QString& password, bool encryptHeaders = true)
    {
        const QString src = writeSource(QStringLiteral("src"));
        const platform::Result<void> packed =
            makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(), password,
                         encryptHeaders);
        ASSERT_TRUE(packed) << qPrintable(packed.error());
    }

    // Folders in the temporary folder: what the catalogue left behind.
    QStringList tempEntries() const
    {
        // Hidden entries count too, so a leftover folder with a leading dot would be noticed. An
        // empty temporary folder gives an empty list.
        return QDir(kit.tempPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(CatalogueTest, FoldersFollowTheDataFolder)
{
    if (platform::userDataFolder() != kit.root() + QStringLiteral("/data"))
        GTEST_SKIP() << "this system's data folder follows no environment variable (the other cases name the kit)";
    ItemCatalogue c;
    EXPECT_EQ(c.dataFolder(), data());
    EXPECT_EQ(c.customFolder(), data() + QStringLiteral("Custom/"));
    EXPECT_TRUE(c.tempPath().isEmpty());
    EXPECT_TRUE(c.items().empty());
}

TEST_F(CatalogueTest, ReadsItemsFromTheEncryptedArchive)
{
    makeArchive(platform::resArchivePassword());
    ItemCatalogue c(data());
    ASSERT_TRUE(c.unpack()) << qPrintable(c.errorMessage());
    EXPECT_TRUE(c.errorMessage().isEmpty());
    EXPECT_TRUE(c.tempPath().startsWith(kit.tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(c.tempPath().endsWith(QLatin1Char('/')));

    EXPECT_EQ(c.sectionCount(), 5);
    EXPECT_EQ(c.sectionName(0), QStringLiteral("Config"));
    EXPECT_EQ(c.sectionName(2), QStringLiteral("NoPicture"));
    EXPECT_EQ(c.sectionName(5), QString());
    EXPECT_EQ(c.sectionName(255), QString());

    ASSERT_TRUE(c.loadItems());
    struct Expected {
        quint8 index;
        QString name;
        QString pic;
        bool visible;
        bool original;
    };
    const QList<Expected> expected{
        {1, QStringLiteral("WinPE Tools"), QStringLiteral("pics/tools.png"), true, true},   // keys missing: defaults
        {3, QStringLiteral("Office"), QStringLiteral("pics/office.png"), false, false},     // "0" and "0x0"
        {4, QStringLiteral("Games"), QStringLiteral("pics/games.png"), true, true},         // not a number; "0x10"
    };
    ASSERT_EQ(c.items().size(), size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const CatalogueItem& item = c.items()[size_t(i)];
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(item.index, expected[i].index);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.picture, expected[i].pic);
        EXPECT_FALSE(item.selected);
        EXPECT_EQ(item.exclusive, 0);
        EXPECT_EQ(c.visible(item.name), expected[i].visible);
        EXPECT_EQ(c.selectedByDefault(item.name), expected[i].original);
        EXPECT_TRUE(QFileInfo(c.tempPath() + item.picture).isFile());
    }
    EXPECT_EQ(readTestFile(c.tempPath() + QStringLiteral("pics/office.png")), QByteArray("office picture"));
    EXPECT_FALSE(c.catalogueVisible());
    EXPECT_TRUE(c.visible(QStringLiteral("office")) == false); // section names ignore letter case

    // The whole value is trimmed, the elements are not; empty elements stay.
    EXPECT_EQ(c.images(QStringLiteral("WinPE Tools")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral(" b c.png"), QString(), QStringLiteral("d.png")}));
    EXPECT_EQ(c.images(QStringLiteral("Office")), QStringList());

    // Items keep the flags callers set until the next loadItems.
    c.items()[0].selected = true;
    EXPECT_TRUE(c.items()[0].selected);

    const QString folder = c.tempPath();
    c.removeUnpacked();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Outside the bracket the readers find no catalogue.
    EXPECT_EQ(c.sectionCount(), 0);
    EXPECT_EQ(c.sectionName(0), QString());
    EXPECT_TRUE(c.visible(QStringLiteral("Office")));
    EXPECT_TRUE(c.catalogueVisible());
    EXPECT_TRUE(c.selectedByDefault(QStringLiteral("Office")));
    EXPECT_EQ(c.images(QStringLiteral("WinPE Tools")), QStringList());
    EXPECT_TRUE(c.items()[0].selected);
    EXPECT_FALSE(c.loadItems());
    EXPECT_TRUE(c.items().empty());
}

TEST_F(CatalogueTest, EachUnpackingGetsItsOwnFolderAndNoneIsLeft)
{
    makeArchive(platform::resArchivePassword());
    QString first;
    {
        ItemCatalogue c(data());
        ASSERT_TRUE(c.unpack()) << qPrintable(c.errorMessage());
        first = c.tempPath();
        ASSERT_TRUE(c.unpack()) << qPrintable(c.errorMessage());
        EXPECT_NE(c.tempPath(), first);
        EXPECT_TRUE(QFileInfo(c.tempPath() + QStringLiteral("Config.ini")).isFile());
        EXPECT_FALSE(QFileInfo::exists(first)); // the earlier folder is not left behind
        // The unpacking folder is private to this user.
        if (keepsPermissionBits()) {
            EXPECT_FALSE(QFileInfo(c.tempPath()).permissions().testAnyFlags(QFile::ReadOther | QFile::ReadGroup));
        }
    }
    EXPECT_EQ(tempEntries(), QStringList()); // the destructor removed the last one
}

TEST_F(CatalogueTest, MissingCatalogueFileInTheArchive)
{
    const QString src = scratch(QStringLiteral("nocfg"));
    writeTestFile(src + QStringLiteral("/pics/a.png"), "a");
    const platform::Result<void> packed =
        makeSevenZip(src, {QStringLiteral("pics")}, archive(), platform::resArchivePassword());
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    ItemCatalogue c(data());
    ASSERT_TRUE(c.unpack()) << qPrintable(c.errorMessage());
    EXPECT_EQ(c.sectionCount(), 0);
    EXPECT_FALSE(c.loadItems());
    EXPECT_TRUE(c.catalogueVisible());
    EXPECT_TRUE(c.visible(QStringLiteral("x")));
    EXPECT_EQ(c.images(QStringLiteral("x")), QStringList());
}

TEST_F(CatalogueTest, StoredChoice)
{
    ItemCatalogue c(data());
    // No MYSET anywhere: nothing is selected.
    EXPECT_FALSE(c.selected(QStringLiteral("Office")));

    ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MYSET"),
                              "[Other]\r\nOffice=1\r\n[Kestovan]\r\nOffice=0\r\nGames=0x1\r\nWinPE Tools=word\r\n"));
    EXPECT_FALSE(c.selected(QStringLiteral("Office")));
    EXPECT_FALSE(c.selected(QStringLiteral("OFFICE")));
    EXPECT_TRUE(c.selected(QStringLiteral("Games")));
    EXPECT_TRUE(c.selected(QStringLiteral("WinPE Tools"))); // not a number: the default
    EXPECT_TRUE(c.selected(QStringLiteral("Missing")));     // a missing key reads as selected

    // The copy in Custom wins, even where it lacks the key.
    ASSERT_TRUE(writeTestFile(data() + QStringLiteral("Custom/myset"), "[kestovan]\r\nGames=0\r\n"));
    EXPECT_FALSE(c.selected(QStringLiteral("Games")));
    EXPECT_TRUE(c.selected(QStringLiteral("Office")));

    // Writes go to the data folder's MYSET, in place, other lines untouched.
    ASSERT_TRUE(c.setSelected(QStringLiteral("office"), true));
    ASSERT_TRUE(c.setSelected(QStringLiteral("New Item"), false));
    EXPECT_EQ(readTestFile(data() + QStringLiteral("MYSET")),
              QByteArray("[Other]\r\nOffice=1\r\n[Kestovan]\r\nOffice=1\r\nGames=0x1\r\nWinPE Tools=word\r\n"
                         "New Item=0\r\n"));
    EXPECT_FALSE(c.selected(QStringLiteral("Games"))); // still the Custom copy
    ASSERT_TRUE(QFile::remove(data() + QStringLiteral("Custom/myset")));
    EXPECT_TRUE(c.selected(QStringLiteral("OFFICE")));
    EXPECT_FALSE(c.selected(QStringLiteral("new item")));
}

TEST_F(CatalogueTest, StoringAChoiceCreatesTheDataFolder)
{
    ASSERT_TRUE(QDir(data()).removeRecursively());
    ItemCatalogue c(data());
    ASSERT_TRUE(c.setSelected(QStringLiteral("Office"), false));
    const QByteArray written = readTestFile(data() + QStringLiteral("MYSET"));
    EXPECT_TRUE(written.contains("[Kestovan]")) << written.constData();
    EXPECT_TRUE(written.contains("Office=0")) << written.constData();
    EXPECT_FALSE(c.selected(QStringLiteral("Office")));
}

TEST_F(CatalogueTest, FailuresLeaveNothingBehind)
{
    const QString outside = kit.root() + QStringLiteral("/outside");
    const QString absFile = kit.root() + QStringLiteral("/abs/placed.txt");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString message; // part of errorMessage; empty: errorMessage must be empty
        QStringList mustNotExist;
    };
    const QString pw = platform::resArchivePassword();
    bool linkMade = true; // false: this system made no link, the case is left out
    const QList<Case> cases{
        {"wrong password, encrypted names", [&] { makeArchive(QStringLiteral("NOT-THE-PASSWORD")); },
         QStringLiteral("密码错误或压缩包已损坏"), {}},
        {"wrong password, open names", [&] { makeArchive(QStringLiteral("NOT-THE-PASSWORD"), false); },
         QStringLiteral("密码错误或压缩包已损坏"), {}},
        {"missing archive", [&] {}, QString(), {}},
        {"not a 7-Zip file", [&] { writeTestFile(archive(), "PK\x03\x04 a zip file, not ours"); }, QString(), {}},
        {"an item climbing out with ..",
         [&] {
             const QString src = writeSource(QStringLiteral("dotdot"));
             writeTestFile(scratch(QStringLiteral("evil.txt")), "evil");
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("../evil.txt")}, archive(), pw, true,
                              {QStringLiteral("-spf")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         // 7zz lists the name with the system's separator.
         QStringLiteral("evil.txt\" 的名字里有“..”"),
         {kit.tempPath() + QStringLiteral("/evil.txt")}},
        {"an absolute item",
         [&] {
             const QString src = writeSource(QStringLiteral("absolute"));
             writeTestFile(absFile, "placed");
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), absFile}, archive(), pw, true,
                              {QStringLiteral("-spf")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(absFile);
         },
         QStringLiteral("是绝对路径"),
         {absFile}},
        {"a link item",
         [&] {
             const QString src = writeSource(QStringLiteral("link"));
             writeTestFile(outside + QStringLiteral("/target.txt"), "target");
             linkMade = makeSymbolicLink(outside, src + QStringLiteral("/pics/link"));
             if (!linkMade)
                 return;
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(), pw, true,
                              {QStringLiteral("-snl")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("\"pics/link\" 是链接"),
         {}},
        {"a truncated archive",
         [&] {
             makeArchive(pw);
             truncateTestFile(archive(), QFileInfo(archive()).size() * 6 / 10);
         },
         QStringLiteral("压缩包不完整"), {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(archive());
        c.make();
        if (!linkMade) {
            std::printf("left out here (this system makes no symbolic links): %s\n", c.what);
            linkMade = true;
            continue;
        }
        ItemCatalogue cat(data());
        EXPECT_FALSE(cat.unpack());
        if (c.message.isEmpty())
            EXPECT_EQ(cat.errorMessage(), QString());
        else
            EXPECT_TRUE(cat.errorMessage().contains(c.message)) << qPrintable(cat.errorMessage());
        EXPECT_FALSE(cat.errorMessage().contains(pw));
        EXPECT_EQ(tempEntries(), QStringList()) << "the unpacking folder was left behind";
        for (const QString& p : c.mustNotExist)
            EXPECT_FALSE(QFileInfo::exists(p)) << qPrintable(p);
        EXPECT_EQ(cat.sectionCount(), 0);
        EXPECT_FALSE(cat.loadItems());
    }
    // A sound archive afterwards works and clears the message.
    makeArchive(pw);
    ItemCatalogue cat(data());
    EXPECT_TRUE(cat.unpack()) << qPrintable(cat.errorMessage());
    EXPECT_TRUE(cat.errorMessage().isEmpty());
}

TEST_F(CatalogueTest, MissingSevenZipNamesProgramAndPackage)
{
    makeArchive(platform::resArchivePassword());
    const QByteArray oldPath = qgetenv("PATH");
    QDir().mkpath(scratch(QStringLiteral("emptybin")));
    qputenv("PATH", QFile::encodeName(scratch(QStringLiteral("emptybin"))));
    const platform::Result<void> extracted =
        extractArchive(archive(), scratch(QStringLiteral("out")), platform::resArchivePassword());
    qputenv("PATH", oldPath);
    EXPECT_FALSE(extracted);
    const QString& err = extracted.error();
    EXPECT_TRUE(err.contains(QStringLiteral("7zz"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("Debian 软件包 7zip"))) << qPrintable(err);
}

TEST_F(CatalogueTest, SignatureCheck)
{
    makeArchive(platform::resArchivePassword());
    EXPECT_TRUE(isSevenZipArchive(archive()));
    writeTestFile(scratch(QStringLiteral("short")), "7z\xBC\xAF\x27");
    EXPECT_FALSE(isSevenZipArchive(scratch(QStringLiteral("short"))));
    EXPECT_FALSE(isSevenZipArchive(scratch(QStringLiteral("missing"))));
    EXPECT_FALSE(isSevenZipArchive(kit.root()));
}

} // namespace
