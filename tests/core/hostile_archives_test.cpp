// Hostile archives in a whole sample kit: theme archives (MSG, MSG.ok) that
// try to write outside the reference folder or are damaged, and catalogue
// archives (Res.7z) that try the same. For each one the whole kit folder
// (data, settings and temporary folders) is compared before and after: the
// only change allowed is the copy of the archive in the reference folder.
// The failure is reported in words that name the archive and the reason (the
// catalogue's documented quiet failure keeps its reason in errorMessage), and
// the same code path works again once the archive is sound.
#include "core/session/SevenZip.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/Settings.h"
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "tests/support/SystemFeatures.h"
#include "tests/support/trees.h"
#include "core/platform/Paths.h"
#include "core/formats/CpioArchive.h"
#include "core/session/Workspace.h"
#include "core/platform/DeletePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

QStringList entriesOf(const QString& folder)
{
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

class HostileArchivesTest : public ::testing::Test {
protected:
    KitFolder kit; // the real sample kit
    QByteArray factoryMsg = readTestFile(kit.file(QStringLiteral("MSG")));
    QByteArray factoryRes = readTestFile(kit.file(QStringLiteral("Res.7z")));

    QString data() const { return kit.dataPath(); }
    QString def() const { return data() + QStringLiteral("Default"); }
    QString mod() const { return data() + QStringLiteral("Modify"); }
    // Source files of hostile archives live outside the kit's folders.
    QString work(const QString& name) const { return kit.root() + QStringLiteral("/staging/") + name; }
    QString relData(const QString& name) const { return QStringLiteral("data/Kestovan/") + name; }

    platform::Result<void> prepare() { return prepareWorkspaceFolders(data(), def(), mod()); }
    // Passes when the preparation succeeds, else fails with its reason.
    ::testing::AssertionResult prepared()
    {
        const platform::Result<void> done = prepare();
        if (done)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(done.error());
    }

    // Runs the workspace preparation on whatever archive the data folder holds
    // and checks that it fails with the reason, writing nothing but the copy
    // of the archive into the reference folder.
    void expectRefused(const QString& archiveName, const QString& reason)
    {
        deletePath(def());
        deletePath(mod());
        const TreeSnapshot before = snapshotTree(kit.root());
        const platform::Result<void> refused = prepare();
        EXPECT_FALSE(refused);
        const QString& err = refused.error();
        EXPECT_TRUE(err.contains(platform::displayPath(data() + archiveName))) << qPrintable(err);
        EXPECT_TRUE(err.contains(reason)) << qPrintable(err);
        const TreeSnapshot after = snapshotTree(kit.root());
        EXPECT_EQ(treeChanges(before, after, {relData(QStringLiteral("Default")), relData(QStringLiteral("Modify"))}),
                  QStringList());
        EXPECT_EQ(entriesOf(def()), QStringList{QStringLiteral("MSG")});
        EXPECT_EQ(entriesOf(mod()), QStringList());
        // The next preparation (the next showing of the window) tries again.
        const platform::Result<void> again = prepare();
        EXPECT_FALSE(again);
        EXPECT_EQ(again.error(), err);
    }

    // The kit's own archive back in place: the same path works again and
    // gives the factory theme.
    void expectWorksAgain()
    {
        QFile::remove(data() + QStringLiteral("MSG.ok"));
        ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MSG"), factoryMsg));
        ASSERT_TRUE(prepared());
        EXPECT_TRUE(QFileInfo(mod() + QStringLiteral("/back.jpg")).isFile());
        EXPECT_TRUE(QFileInfo(mod() + QStringLiteral("/gfxboot.cfg")).isFile());
        const platform::Result<void> tree = checkExtractedTree(def());
        EXPECT_TRUE(tree) << qPrintable(tree.error());
    }
};

TEST_F(HostileArchivesTest, ThemeArchivesThatReachOutsideOrAreDamaged)
{
    const QString outside = kit.root() + QStringLiteral("/outside");
    const QString absFile = kit.root() + QStringLiteral("/abs/placed.txt");
    const QByteArray back = readTestFile(kit.file(QStringLiteral("Back.tmp")));
    ASSERT_FALSE(back.isEmpty());
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/keep.txt"), "outside, must stay"));

    struct Case {
        const char* what;
        std::function<void(const QString& archive)> make;
        QString reason;
        // Empty, or what the case needs that not every system gives: the
        // case is left out (saying so) where it is missing.
        QString needs = QString();
    };
    // Cut points inside the kit's own archive: the first header, the first
    // name, the first member's data, and just before the trailer.
    const qint64 msgSize = factoryMsg.size();
    const QList<Case> cases{
        {"an absolute member",
         [&](const QString& a) {
             writeTestFile(work(QStringLiteral("abs/back.jpg")), back);
             writeTestFile(absFile, "absolute");
             const platform::Result<void> packed =
                 makeCpioWithTool(work(QStringLiteral("abs")), {QStringLiteral("back.jpg"), absFile}, a,
                                  QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(absFile);
         },
         QStringLiteral("是绝对路径"),
         QStringLiteral("absolute paths starting with /")},
        {"a member climbing out with ..",
         [&](const QString& a) {
             writeTestFile(work(QStringLiteral("dots/in/back.jpg")), back);
             writeTestFile(work(QStringLiteral("dots/escape.txt")), "escape");
             const platform::Result<void> packed =
                 makeCpioWithTool(work(QStringLiteral("dots/in")),
                                  {QStringLiteral("back.jpg"), QStringLiteral("../escape.txt")}, a,
                                  QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("名字里有“..”")},
        {"a hand-made member climbing out deeper",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {"a/../../../outside/keep.txt", 0100644, "x"}},
                                        CpioFormat::Newc));
         },
         QStringLiteral("名字里有“..”")},
        {"a link member, then a file written through it",
         [&](const QString& a) {
             const QString in = work(QStringLiteral("link"));
             writeTestFile(in + QStringLiteral("/back.jpg"), back);
             writeTestFile(outside + QStringLiteral("/evil.txt"), "written through the link");
             makeSymbolicLink(outside, in + QStringLiteral("/themes"));
             const platform::Result<void> packed =
                 makeCpioWithTool(in,
                                  {QStringLiteral("back.jpg"), QStringLiteral("themes"),
                                   QStringLiteral("themes/evil.txt")},
                                  a, QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(outside + QStringLiteral("/evil.txt"));
         },
         QStringLiteral("\"themes\" 不是普通文件或文件夹"),
         QStringLiteral("symbolic links")},
        {"a link to a system file",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {"gfxboot.cfg", 0120777, "/etc/passwd"}},
                                        CpioFormat::Odc));
         },
         QStringLiteral("\"gfxboot.cfg\" 不是普通文件或文件夹")},
        {"a character device",
         [&](const QString& a) {
             const platform::Result<void> packed =
                 makeCpioWithTool(QStringLiteral("/"), {QStringLiteral("dev/null")}, a, QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("\"dev/null\" 不是普通文件或文件夹"),
         QStringLiteral("/dev/null")},
        {"a block device",
         [&](const QString& a) { writeTestFile(a, buildCpio({{"back.jpg", 0060600, {}}}, CpioFormat::Crc)); },
         QStringLiteral("\"back.jpg\" 不是普通文件或文件夹")},
        {"a named pipe",
         [&](const QString& a) { writeTestFile(a, buildCpio({{"list.txt", 0010644, {}}}, CpioFormat::BinBig)); },
         QStringLiteral("\"list.txt\" 不是普通文件或文件夹")},
        {"truncated in the first header",
         [&](const QString& a) { writeTestFile(a, factoryMsg.left(20)); },
         QStringLiteral("截断")},
        {"truncated in the first name",
         [&](const QString& a) { writeTestFile(a, factoryMsg.left(28)); },
         QStringLiteral("截断")},
        {"truncated in the data",
         [&](const QString& a) { writeTestFile(a, factoryMsg.left(msgSize / 2)); },
         QStringLiteral("截断")},
        {"truncated before the trailer",
         [&](const QString& a) {
             const qsizetype trailer = factoryMsg.lastIndexOf("TRAILER!!!");
             ASSERT_GT(trailer, 26);
             writeTestFile(a, factoryMsg.left(trailer - 26));
         },
         QStringLiteral("没有结尾标记")},
        {"an empty file", [&](const QString& a) { writeTestFile(a, QByteArray()); }, QStringLiteral("是空的")},
    };
    // Names Windows cannot hold as written (a device name, in any letter case
    // and with any extension, or a part with a trailing dot or space) beside
    // the sound background: refused on every system, before anything is
    // written. Each part of the path counts, a folder's too.
    struct WindowsName {
        const char* member;
        const char* part; // the part the message names
        bool device;      // a device name, else a trailing dot or space
    };
    const WindowsName windowsNames[] = {
        {"CON", "CON", true},
        {"con.txt", "con.txt", true},
        {"Com1.jpg", "Com1.jpg", true},
        {"lpt9.fnt", "lpt9.fnt", true},
        {"NUL.tar.gz", "NUL.tar.gz", true},
        {"prn", "prn", true},
        {"aux/back.jpg", "aux", true},
        {"pics/AuX.cfg/back.jpg", "AuX.cfg", true},
        {"back.jpg.", "back.jpg.", false},
        {"gfxboot.cfg ", "gfxboot.cfg ", false},
        {"pics./back.jpg", "pics.", false},
        {"pics /back.jpg", "pics ", false},
    };
    QList<Case> all = cases;
    for (const WindowsName& n : windowsNames) {
        const QString part = QString::fromUtf8(n.part);
        const QByteArray member = n.member;
        all.append(Case{n.member,
                        [&back, member](const QString& a) {
                            writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {member, 0100644, "x"}},
                                                       CpioFormat::BinLittle));
                        },
                        n.device ? QStringLiteral("名字里有 Windows 保留的设备名“%1”").arg(part)
                                 : QStringLiteral("名字里有以点或空格结尾的“%1”").arg(part)});
    }

    const QMap<QString, bool> given{
        {QStringLiteral("absolute paths starting with /"), absFile.startsWith(QLatin1Char('/'))},
        {QStringLiteral("symbolic links"), makeSymbolicLink(outside, kit.root() + QStringLiteral("/link-probe"))},
        {QStringLiteral("/dev/null"), QFileInfo::exists(QStringLiteral("/dev/null"))}};
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        if (!c.needs.isEmpty() && !given.value(c.needs)) {
            std::printf("left out here (this system has no %s): %s\n", qPrintable(c.needs), c.what);
            continue;
        }
        QFile::remove(data() + QStringLiteral("MSG.ok"));
        c.make(data() + QStringLiteral("MSG"));
        expectRefused(QStringLiteral("MSG"), c.reason);
        EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.txt")), QByteArray("outside, must stay"));
        EXPECT_FALSE(QFileInfo::exists(absFile));
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/evil.txt")));
        expectWorksAgain();
    }
}

TEST_F(HostileArchivesTest, NamesCloseToWindowsDeviceNamesAreKept)
{
    // Only the device names themselves are Windows's: longer or shorter
    // names, and dots or blanks inside a name, are ordinary members.
    const QByteArray back = readTestFile(kit.file(QStringLiteral("Back.tmp")));
    const QList<QByteArray> names{"console.txt", "com10.jpg", "lpt.fnt", "nul_x", "auxiliary/back.jpg",
                                  "a.b.c", "two words.txt", ".hidden", "./dot.cfg"};
    QList<CpioMember> members{{"back.jpg", 0100644, back}};
    for (const QByteArray& n : names)
        members.append({n, 0100644, "x"});
    const QString archive = work(QStringLiteral("close/MSG"));
    ASSERT_TRUE(writeTestFile(archive, buildCpio(members, CpioFormat::BinLittle)));
    const QString folder = work(QStringLiteral("close/out"));
    const platform::Result<CpioInspection> extracted = extractCpioArchive(archive, folder);
    ASSERT_TRUE(extracted) << qPrintable(extracted.error());
    EXPECT_EQ(readTestFile(folder + QStringLiteral("/auxiliary/back.jpg")), QByteArray("x"));
    EXPECT_EQ(readTestFile(folder + QStringLiteral("/two words.txt")), QByteArray("x"));
}

TEST_F(HostileArchivesTest, HostileSavedArchiveIsPreferredAndRefused)
{
    // The archive of the last save wins over the factory one, so a hostile
    // MSG.ok is what is read, and refused; removing it brings the factory
    // theme back.
    ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MSG.ok"),
                              buildCpio({{"../../../outside.txt", 0100644, "x"}}, CpioFormat::BinLittle)));
    expectRefused(QStringLiteral("MSG.ok"), QStringLiteral("名字里有“..”"));
    EXPECT_FALSE(QFileInfo::exists(kit.root() + QStringLiteral("/outside.txt")));
    expectWorksAgain();
}

class HostileCatalogueTest : public HostileArchivesTest {
protected:
    QString archive() const { return data() + QStringLiteral("Res.7z"); }

    QString source(const QString& name)
    {
        const QString src = work(name);
        writeTestFile(src + QStringLiteral("/Config.ini"), "[Config]\r\nshow=1\r\n[Item]\r\npng=pics/item.png\r\n");
        writeTestFile(src + QStringLiteral("/pics/item.png"), "picture");
        return src;
    }
};

TEST_F(HostileCatalogueTest, CatalogueArchivesThatReachOutsideOrAreDamaged)
{
    const QString pw = platform::resArchivePassword();
    const QString outside = kit.root() + QStringLiteral("/outside");
    const QString absFile = kit.root() + QStringLiteral("/abs/placed.txt");
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/keep.txt"), "outside, must stay"));

    struct Case {
        const char* what;
        std::function<void()> make;
        QString reason; // part of errorMessage
        QString needs = QString(); // as in the theme archives' cases
    };
    const QList<Case> cases{
        {"an item climbing out with ..",
         [&] {
             const QString src = source(QStringLiteral("dots/in"));
             writeTestFile(work(QStringLiteral("dots/evil.txt")), "evil");
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("../evil.txt")}, archive(), pw, true,
                              {QStringLiteral("-spf")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         // 7zz lists the name with the system's separator.
         QStringLiteral("evil.txt\" 的名字里有“..”")},
        {"an absolute item",
         [&] {
             const QString src = source(QStringLiteral("abs"));
             writeTestFile(absFile, "placed");
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), absFile}, archive(), pw, true,
                              {QStringLiteral("-spf")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(absFile);
         },
         QStringLiteral("是绝对路径"),
         QStringLiteral("absolute paths starting with /")},
        {"a link item",
         [&] {
             const QString src = source(QStringLiteral("link"));
             makeSymbolicLink(outside, src + QStringLiteral("/pics/out"));
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(), pw, true,
                              {QStringLiteral("-snl")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("\"pics/out\" 是链接"),
         QStringLiteral("symbolic links")},
        {"a wrong password",
         [&] {
             const platform::Result<void> packed =
                 makeSevenZip(source(QStringLiteral("pw")), {QStringLiteral("Config.ini"), QStringLiteral("pics")},
                              archive(), QStringLiteral("NOT-THE-PASSWORD"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("密码错误或压缩包已损坏")},
        {"a truncated archive",
         [&] {
             writeTestFile(archive(), factoryRes.left(factoryRes.size() * 6 / 10));
         },
         QStringLiteral("压缩包不完整")},
        {"an item that unpacks to more than 512 MiB",
         [&] {
             // A sparse file of zeros packs into a few kilobytes.
             const QString src = source(QStringLiteral("bomb"));
             QFile big(src + QStringLiteral("/pics/big.png"));
             ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(600ll * 1024 * 1024));
             big.close();
             const platform::Result<void> packed =
                 makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(), pw, true,
                              {QStringLiteral("-mx=1")});
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(src + QStringLiteral("/pics/big.png"));
             EXPECT_LT(QFileInfo(archive()).size(), 1024 * 1024);
         },
         QStringLiteral("解开后超过 512 MiB")},
    };
    // Items named as Windows cannot hold them, the theme archive's rule. 7zz
    // stores standard input under any name, so no such file is needed on
    // the system that packs it (Windows could not make one).
    struct WindowsName {
        const char* item;
        const char* reason;
    };
    const WindowsName windowsNames[] = {
        {"con.txt", "\"con.txt\" 的名字里有 Windows 保留的设备名“con.txt”"},
        {"Com1.jpg", "的名字里有 Windows 保留的设备名“Com1.jpg”"},
        {"pics/LPT3", "的名字里有 Windows 保留的设备名“LPT3”"},
        {"aux/item.png", "的名字里有 Windows 保留的设备名“aux”"},
        {"pics/item.png.", "的名字里有以点或空格结尾的“item.png.”"},
        {"pics /item.png", "的名字里有以点或空格结尾的“pics ”"},
    };
    QList<Case> all = cases;
    for (const WindowsName& n : windowsNames) {
        const QString item = QString::fromUtf8(n.item);
        all.append(Case{n.item,
                        [this, item] {
                            ASSERT_TRUE(QDir().mkpath(work(QStringLiteral("windows-names"))));
                            const platform::Result<void> packed =
                                makeSevenZip(work(QStringLiteral("windows-names")), {}, archive(), QString(), false,
                                             {QStringLiteral("-si") + item});
                            ASSERT_TRUE(packed) << qPrintable(packed.error());
                        },
                        QString::fromUtf8(n.reason)});
    }

    const QMap<QString, bool> given{
        {QStringLiteral("absolute paths starting with /"), absFile.startsWith(QLatin1Char('/'))},
        {QStringLiteral("symbolic links"), makeSymbolicLink(outside, kit.root() + QStringLiteral("/link-probe"))}};
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        if (!c.needs.isEmpty() && !given.value(c.needs)) {
            std::printf("left out here (this system has no %s): %s\n", qPrintable(c.needs), c.what);
            continue;
        }
        c.make();
        const TreeSnapshot before = snapshotTree(kit.root());
        {
            ItemCatalogue cat(data());
            EXPECT_FALSE(cat.unpack());
            EXPECT_TRUE(cat.errorMessage().contains(c.reason)) << qPrintable(cat.errorMessage());
            EXPECT_FALSE(cat.errorMessage().contains(pw)) << "the password shows in the message";
            EXPECT_EQ(cat.sectionCount(), 0);
            EXPECT_FALSE(cat.loadItems());
        }
        EXPECT_EQ(treeChanges(before, snapshotTree(kit.root())), QStringList());
        EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.txt")), QByteArray("outside, must stay"));
        EXPECT_FALSE(QFileInfo::exists(absFile));
        EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("evil.txt"))));

        // The kit's own catalogue works again with the same code path.
        ASSERT_TRUE(writeTestFile(archive(), factoryRes));
        ItemCatalogue cat(data());
        EXPECT_TRUE(cat.unpack()) << qPrintable(cat.errorMessage());
        EXPECT_TRUE(cat.loadItems());
        cat.removeUnpacked();
        EXPECT_EQ(entriesOf(kit.tempPath()), QStringList()) << "an unpacking folder was left behind";
    }
}

} // namespace
