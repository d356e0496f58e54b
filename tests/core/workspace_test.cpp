// Workspace preparation against real theme archives made by the installed
// GNU cpio (in every header format it writes) and unpacked in-process.
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "tests/support/SystemFeatures.h"
#include "core/platform/Paths.h"
#include "core/formats/CpioArchive.h"
#include "core/session/CaseFolder.h"
#include "core/session/Workspace.h"
#include "core/platform/DeletePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QResource>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// The order matters: cpio is given the names in this order, and list.txt and the inspected member
// list are expected to repeat it. It is not alphabetical, so a sorted list would fail.
const QStringList kMembers{QStringLiteral("gfxboot.cfg"), QStringLiteral("back.jpg"), QStringLiteral("16x16.fnt"),
                           QStringLiteral("bar.jpg")};

// Names of everything directly inside the folder, in a fixed order so that two lists can be
// compared. A folder that does not exist gives an empty list, just as an empty one does.
QStringList entriesOf(const QString& folder)
{
    // Hidden and System bring in dot files and, on Unix, pipes and broken links, so a stray entry
    // of that kind makes an exact comparison fail too.
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

// Sorts a copy with the same ordering as entriesOf, so expected lists can be written in any order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

class WorkspaceTest : public ::testing::Test {
protected:
    KitFolder kit{false};
    // Number of themes made so far in this test; it gives each makeTheme call its own source
    // folder.
    int sources = 0;

    // Names are appended to this path without a slash, so it has to end with one.
    QString data() const { return kit.dataPath(); }
    // Reference copy: filled from the archive, and the source from which Modify is restored.
    QString def() const { return data() + QStringLiteral("Default"); }
    // Working copy: edits here survive a preparation as long as both folders still have their
    // back.jpg.
    QString mod() const { return data() + QStringLiteral("Modify"); }
    // Source files live here, apart from Default and Modify, so they do not show up in the
    // listings of those two.
    QString scratch(const QString& name) const { return kit.root() + QStringLiteral("/scratch/") + name; }

    // A theme archive made by cpio from fresh member files; back.jpg holds
    // backBytes.
    void makeTheme(const QString& archive, const QByteArray& backBytes, const QString& format = QStringLiteral("bin"))
    {
        const QString src = scratch(QStringLiteral("theme%1").arg(++sources));
        ASSERT_TRUE(writeTestFile(src + QStringLiteral("/gfxboot.cfg"), "[Config]\nmenu.x=10\n"));
        ASSERT_TRUE(writeTestFile(src + QStringLiteral("/back.jpg"), backBytes));
        ASSERT_TRUE(writeTestFile(src + QStringLiteral("/16x16.fnt"), QByteArray(300, 'f')));
        ASSERT_TRUE(writeTestFile(src + QStringLiteral("/bar.jpg"), "bar"));
        const platform::Result<void> packed = makeCpioWithTool(src, kMembers, archive, format);
        ASSERT_TRUE(packed) << qPrintable(packed.error());
    }

    platform::Result<void> prepare() { return prepareWorkspaceFolders(data(), def(), mod()); }
    // Passes when the preparation succeeds, else fails with its reason.
    ::testing::AssertionResult prepared()
    {
        const platform::Result<void> done = prepare();
        if (done)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(done.error());
    }
};

TEST_F(WorkspaceTest, FirstShowFillsReferenceAndWorkingCopy)
{
    makeTheme(data() + QStringLiteral("MSG"), "factory background");
    ASSERT_TRUE(prepared());
    const QStringList expected =
        sorted(kMembers + QStringList{QStringLiteral("MSG"), QStringLiteral("list.txt")});
    for (const QString& folder : {def(), mod()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(entriesOf(folder), expected); // nothing written for the tool, no .dll files
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/list.txt")), kMembers.join(QLatin1Char('\n')).toUtf8() + '\n');
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/MSG")), readTestFile(data() + QStringLiteral("MSG")));
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/back.jpg")), QByteArray("factory background"));
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/16x16.fnt")), QByteArray(300, 'f'));
    }
}

TEST_F(WorkspaceTest, SavedArchiveIsPreferredInAnyLetterCase)
{
    makeTheme(data() + QStringLiteral("MSG"), "factory background");
    makeTheme(data() + QStringLiteral("msg.OK"), "saved background");
    ASSERT_TRUE(prepared());
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/back.jpg")), QByteArray("saved background"));
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), QByteArray("saved background"));
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/MSG")), readTestFile(data() + QStringLiteral("msg.OK")));
}

TEST_F(WorkspaceTest, LostWorkingBackgroundRestoresTheWholeWorkingCopy)
{
    makeTheme(data() + QStringLiteral("MSG"), "factory background");
    ASSERT_TRUE(prepared());
    ASSERT_TRUE(writeTestFile(mod() + QStringLiteral("/gfxboot.cfg"), "edited"));
    ASSERT_TRUE(writeTestFile(mod() + QStringLiteral("/diybar.jpg"), "working only"));
    ASSERT_TRUE(writeTestFile(def() + QStringLiteral("/marker"), "reference untouched"));

    // While the working background exists (any letter case), edits stay.
    ASSERT_TRUE(QFile::rename(mod() + QStringLiteral("/back.jpg"), mod() + QStringLiteral("/Back.JPG")));
    ASSERT_TRUE(prepared());
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/gfxboot.cfg")), QByteArray("edited"));

    ASSERT_TRUE(QFile::remove(mod() + QStringLiteral("/Back.JPG")));
    ASSERT_TRUE(prepared());
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/gfxboot.cfg")), QByteArray("[Config]\nmenu.x=10\n"));
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), QByteArray("factory background"));
    EXPECT_FALSE(QFileInfo::exists(mod() + QStringLiteral("/diybar.jpg")));
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/marker")), QByteArray("reference untouched"));
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/marker")), QByteArray("reference untouched"));
}

TEST_F(WorkspaceTest, LostReferenceBackgroundUnpacksAgain)
{
    makeTheme(data() + QStringLiteral("MSG"), "first");
    ASSERT_TRUE(prepared());
    ASSERT_TRUE(QFile::remove(def() + QStringLiteral("/back.jpg")));
    ASSERT_TRUE(writeTestFile(def() + QStringLiteral("/stale.txt"), "old"));
    ASSERT_TRUE(writeTestFile(mod() + QStringLiteral("/sub/edited.txt"), "old"));
    makeTheme(data() + QStringLiteral("MSG"), "second");

    ASSERT_TRUE(prepared());
    const QStringList expected =
        sorted(kMembers + QStringList{QStringLiteral("MSG"), QStringLiteral("list.txt")});
    EXPECT_EQ(entriesOf(def()), expected);
    EXPECT_EQ(entriesOf(mod()), expected);
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/back.jpg")), QByteArray("second"));
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), QByteArray("second"));
}

TEST_F(WorkspaceTest, EveryHeaderFormatIsUnpackedWithItsOwnName)
{
    for (const QString& format : {QStringLiteral("bin"), QStringLiteral("odc"), QStringLiteral("newc"),
                                  QStringLiteral("crc")}) {
        SCOPED_TRACE(format.toStdString());
        makeTheme(data() + QStringLiteral("MSG"), format.toUtf8(), format);
        const platform::Result<CpioInspection> inspection = inspectCpioArchive(data() + QStringLiteral("MSG"));
        ASSERT_TRUE(inspection) << qPrintable(inspection.error());
        EXPECT_EQ(inspection->format, format);
        EXPECT_EQ(inspection->members, kMembers);
        deletePath(def());
        deletePath(mod());
        ASSERT_TRUE(prepared());
        EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), format.toUtf8());
    }
}

TEST_F(WorkspaceTest, OldBinaryHeadersInEitherByteOrder)
{
    const QList<CpioMember> members{{"back.jpg", 0100644, "odd length"}, {"gfxboot.cfg", 0100600, "cfg"}};
    for (CpioFormat order : {CpioFormat::BinLittle, CpioFormat::BinBig}) {
        ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MSG"), buildCpio(members, order)));
        deletePath(def());
        deletePath(mod());
        ASSERT_TRUE(prepared());
        EXPECT_EQ(readTestFile(def() + QStringLiteral("/list.txt")), QByteArray("back.jpg\ngfxboot.cfg\n"));
        EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), QByteArray("odd length"));
        EXPECT_EQ(readTestFile(mod() + QStringLiteral("/gfxboot.cfg")), QByteArray("cfg"));
    }
}

TEST_F(WorkspaceTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(const QString& archive)> make;
        QString reason;            // part of the error text
        QStringList mustNotExist;  // paths outside the folder
        // Empty, or what the case needs that not every system gives: the
        // case is left out (saying so) where it is missing.
        QString needs = QString();
    };
    const QString h = kit.root() + QStringLiteral("/hostile");
    const QString in = h + QStringLiteral("/in");
    const QString outsideFile = h + QStringLiteral("/outside/evil.txt");
    const QString absTarget = h + QStringLiteral("/abs.txt");
    const QByteArray back = "background";

    const QList<Case> cases{
        {"a member climbing out with ..",
         [&](const QString& a) {
             writeTestFile(in + QStringLiteral("/back.jpg"), back);
             writeTestFile(h + QStringLiteral("/escape.txt"), "escape");
             const platform::Result<void> packed =
                 makeCpioWithTool(in, {QStringLiteral("back.jpg"), QStringLiteral("../escape.txt")}, a,
                                  QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("\"../escape.txt\" 名字里有“..”"),
         {data() + QStringLiteral("escape.txt"), data() + QStringLiteral("Default/../escape.txt")}},
        {"an absolute member",
         [&](const QString& a) {
             writeTestFile(in + QStringLiteral("/back.jpg"), back);
             writeTestFile(absTarget, "absolute");
             const platform::Result<void> packed =
                 makeCpioWithTool(in, {QStringLiteral("back.jpg"), absTarget}, a, QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(absTarget);
         },
         QStringLiteral("是绝对路径"),
         {absTarget},
         QStringLiteral("absolute paths starting with /")},
        {"a link member, then a file written through it",
         [&](const QString& a) {
             writeTestFile(in + QStringLiteral("/back.jpg"), back);
             writeTestFile(outsideFile, "evil");
             makeSymbolicLink(h + QStringLiteral("/outside"), in + QStringLiteral("/themes"));
             const platform::Result<void> packed =
                 makeCpioWithTool(in,
                                  {QStringLiteral("back.jpg"), QStringLiteral("themes"),
                                   QStringLiteral("themes/evil.txt")},
                                  a, QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
             QFile::remove(outsideFile);
         },
         QStringLiteral("\"themes\" 不是普通文件或文件夹"),
         {outsideFile},
         QStringLiteral("symbolic links")},
        {"a device node",
         [&](const QString& a) {
             const platform::Result<void> packed =
                 makeCpioWithTool(QStringLiteral("/"), {QStringLiteral("dev/null")}, a, QStringLiteral("bin"));
             ASSERT_TRUE(packed) << qPrintable(packed.error());
         },
         QStringLiteral("\"dev/null\" 不是普通文件或文件夹"),
         {},
         QStringLiteral("/dev/null")},
        {"a truncated archive",
         [&](const QString& a) {
             makeTheme(a, QByteArray(4000, 'b'));
             truncateTestFile(a, 2000);
         },
         QStringLiteral("截断"),
         {}},
        {"no trailer",
         [&](const QString& a) { writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}}, CpioFormat::Newc, false)); },
         QStringLiteral("没有结尾标记"),
         {}},
        {"a member named twice",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {"./BACK.jpg", 0100644, "again"}},
                                        CpioFormat::Odc));
         },
         QStringLiteral("出现了两次"),
         {}},
        {"a line feed in a name",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg\ngfxboot.cfg", 0100644, back}}, CpioFormat::BinLittle));
         },
         QStringLiteral("控制字符"),
         {}},
        {"a backslash, which leads elsewhere on Windows",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {"..\\..\\evil.txt", 0100644, "evil"}},
                                        CpioFormat::BinLittle));
         },
         QStringLiteral("\"..\\..\\evil.txt\" 名字里有“\\”或“:”"),
         {}},
        {"a drive name",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0100644, back}, {"c:evil.txt", 0100644, "evil"}},
                                        CpioFormat::Newc));
         },
         QStringLiteral("\"c:evil.txt\" 名字里有"),
         {}},
        {"a set-user program",
         [&](const QString& a) {
             writeTestFile(a, buildCpio({{"back.jpg", 0104755, back}}, CpioFormat::Crc));
         },
         QStringLiteral("set-user"),
         {}},
        {"not an archive at all",
         [&](const QString& a) { writeTestFile(a, "JFIF this is a picture"); },
         QStringLiteral("不是 cpio 格式"),
         {}},
    };

    const bool links = makeSymbolicLink(h, kit.root() + QStringLiteral("/link-probe"));
    const QMap<QString, bool> given{{QStringLiteral("absolute paths starting with /"), absTarget.startsWith(QLatin1Char('/'))},
                                    {QStringLiteral("symbolic links"), links},
                                    {QStringLiteral("/dev/null"), QFileInfo::exists(QStringLiteral("/dev/null"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.needs.isEmpty() && !given.value(c.needs)) {
            std::printf("left out here (this system has no %s): %s\n", qPrintable(c.needs), c.what);
            continue;
        }
        deletePath(h);
        deletePath(def());
        deletePath(mod());
        c.make(data() + QStringLiteral("MSG"));
        const platform::Result<void> refused = prepare();
        EXPECT_FALSE(refused);
        const QString& err = refused.error();
        EXPECT_TRUE(err.contains(platform::displayPath(data() + QStringLiteral("MSG")))) << qPrintable(err);
        EXPECT_TRUE(err.contains(c.reason)) << qPrintable(err);
        // Only the archive copy itself is in the reference folder.
        EXPECT_EQ(entriesOf(def()), QStringList{QStringLiteral("MSG")});
        EXPECT_EQ(entriesOf(mod()), QStringList());
        for (const QString& p : c.mustNotExist)
            EXPECT_FALSE(QFileInfo::exists(p)) << qPrintable(p);
    }
}

TEST_F(WorkspaceTest, FilesListedBeforeTheirFolderOrWithoutItAreUnpacked)
{
    // As cpio -d does: the folders a member lies in are made.
    const QString src = scratch(QStringLiteral("order"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/sub/deeper/inner.txt"), "inner"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/loose/x.txt"), "loose"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/back.jpg"), "factory background"));
    const QStringList order{QStringLiteral("back.jpg"), QStringLiteral("sub/deeper/inner.txt"), QStringLiteral("sub"),
                            QStringLiteral("sub/deeper"), QStringLiteral("loose/x.txt")};
    const platform::Result<void> packed =
        makeCpioWithTool(src, order, data() + QStringLiteral("MSG"), QStringLiteral("bin"));
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    ASSERT_TRUE(prepared());
    for (const QString& folder : {def(), mod()}) {
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/sub/deeper/inner.txt")), QByteArray("inner"));
        EXPECT_EQ(readTestFile(folder + QStringLiteral("/loose/x.txt")), QByteArray("loose"));
    }
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/list.txt")), order.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TEST_F(WorkspaceTest, FailingExtractionIsReportedAndLeavesNothingExtracted)
{
    // A file member "a" and a member "a/b" inside it: no folder "a" can be made.
    const QString src = scratch(QStringLiteral("clash"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/a"), "file"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/back.jpg"), "x"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/d/b"), "inner"));
    QByteArray archive;
    {
        const platform::Result<void> packed =
            makeCpioWithTool(src, {QStringLiteral("back.jpg"), QStringLiteral("a"), QStringLiteral("d/b")},
                             data() + QStringLiteral("MSG"), QStringLiteral("odc"));
        ASSERT_TRUE(packed) << qPrintable(packed.error());
        // Rename the member "d/b" to "a/b" in the archive's bytes (odc names
        // are plain text, same length).
        archive = readTestFile(data() + QStringLiteral("MSG"));
        const qsizetype at = archive.indexOf(QByteArray("d/b\0", 4));
        ASSERT_GT(at, 0);
        archive[at] = 'a';
        ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MSG"), archive));
    }
    const platform::Result<void> refused = prepare();
    EXPECT_FALSE(refused);
    const QString& err = refused.error();
    EXPECT_TRUE(err.startsWith(QStringLiteral("无法解开主题文件"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("\"a/b\" 无法解开：\"a\" 挡在路上"))) << qPrintable(err);
    EXPECT_EQ(entriesOf(def()), QStringList{QStringLiteral("MSG")});

    // The next preparation tries again and succeeds once the archive is sound.
    makeTheme(data() + QStringLiteral("MSG"), "fixed");
    ASSERT_TRUE(prepared());
    EXPECT_EQ(readTestFile(mod() + QStringLiteral("/back.jpg")), QByteArray("fixed"));
}

TEST_F(WorkspaceTest, ThemeWithoutBackgroundIsRefusedNamingWhatIsMissing)
{
    // Real-world archives: gfxboot's example themes, when installed, hold no
    // back.jpg and no gfxboot.cfg; else one made here the same way.
    QStringList archives;
    for (int i = 1; i <= 7; ++i) {
        const QString p = QStringLiteral("/etc/bootsplash/example_%1/cdrom/bootlogo").arg(i, 2, 10, QLatin1Char('0'));
        if (QFileInfo(p).isFile())
            archives << p;
    }
    const QString src = scratch(QStringLiteral("nobg"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/init"), "program"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/clouds.jpg"), "picture"));
    const platform::Result<void> packed =
        makeCpioWithTool(src, {QStringLiteral("init"), QStringLiteral("clouds.jpg")},
                         scratch(QStringLiteral("own.cpio")), QStringLiteral("newc"));
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    archives << scratch(QStringLiteral("own.cpio"));
    for (const QString& archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        QFile::remove(data() + QStringLiteral("MSG"));
        ASSERT_TRUE(QFile::copy(archive, data() + QStringLiteral("MSG")));
        const platform::Result<void> refused = prepare();
        EXPECT_FALSE(refused);
        const QString& err = refused.error();
        EXPECT_TRUE(err.contains(QStringLiteral("back.jpg"))) << qPrintable(err);
        EXPECT_TRUE(err.contains(QStringLiteral("gfxboot.cfg"))) << qPrintable(err);
        EXPECT_TRUE(err.contains(QStringLiteral("init"))) << qPrintable(err) << " names what the archive holds";
        EXPECT_FALSE(QFileInfo::exists(mod() + QStringLiteral("/back.jpg")));
        // Tried again at the next preparation, still refused.
        EXPECT_FALSE(prepare());
    }
}

TEST_F(WorkspaceTest, UnpackingNeedsNoOutsideProgram)
{
    makeTheme(data() + QStringLiteral("MSG"), "factory background");
    const QByteArray oldPath = qgetenv("PATH");
    QDir().mkpath(scratch(QStringLiteral("emptybin")));
    qputenv("PATH", QFile::encodeName(scratch(QStringLiteral("emptybin"))));
    const platform::Result<void> unpacked = unpackThemeArchive(def(), data());
    qputenv("PATH", oldPath);
    ASSERT_TRUE(unpacked) << qPrintable(unpacked.error());
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/back.jpg")), QByteArray("factory background"));
    EXPECT_EQ(readTestFile(def() + QStringLiteral("/list.txt")), kMembers.join(QLatin1Char('\n')).toUtf8() + '\n');
}

TEST_F(WorkspaceTest, MembersInThePlaceOfTheUnpackingsOwnFilesAreRefused)
{
    // The copy of the archive and the member list live beside the members: a
    // member of either name (any letter case, or a folder of that name) would
    // replace them.
    for (const char* name : {"list.txt", "LIST.TXT", "msg", "MSG/inner"}) {
        SCOPED_TRACE(name);
        const QByteArray archive = buildCpio({{"back.jpg", 0100644, "x"}, {name, 0100644, "own"}}, CpioFormat::BinLittle);
        ASSERT_TRUE(writeTestFile(data() + QStringLiteral("MSG"), archive));
        deletePath(def());
        const platform::Result<void> refused = prepare();
        EXPECT_FALSE(refused);
        EXPECT_TRUE(refused.error().contains(QStringLiteral("会占用"))) << qPrintable(refused.error());
        EXPECT_EQ(entriesOf(def()), QStringList{QStringLiteral("MSG")});
        EXPECT_EQ(readTestFile(def() + QStringLiteral("/MSG")), archive);
    }
}

TEST_F(WorkspaceTest, MissingArchiveIsReported)
{
    const platform::Result<void> unpacked = unpackThemeArchive(def(), data());
    EXPECT_FALSE(unpacked);
    EXPECT_TRUE(unpacked.error().contains(QStringLiteral("MSG"))) << qPrintable(unpacked.error());
}

TEST_F(WorkspaceTest, ExtractedTreeCheck)
{
    const QString t = scratch(QStringLiteral("tree"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/a/b/c.txt"), "c"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/d.txt"), "d"));
    const platform::Result<void> sound = checkExtractedTree(t);
    EXPECT_TRUE(sound) << qPrintable(sound.error());

    EXPECT_FALSE(checkExtractedTree(t + QStringLiteral("/missing")));
    EXPECT_FALSE(checkExtractedTree(t + QStringLiteral("/d.txt")));

    // What only some systems make: links, pipes and set-user bits.
    if (makeSymbolicLink(QStringLiteral("/etc"), t + QStringLiteral("/a/b/link"))) {
        const platform::Result<void> link = checkExtractedTree(t);
        EXPECT_FALSE(link);
        EXPECT_TRUE(link.error().contains(QStringLiteral("\"a/b/link\" 不是普通文件或文件夹"))) << qPrintable(link.error());
        QFile::remove(t + QStringLiteral("/a/b/link"));
    }
    if (makeNamedPipe(t + QStringLiteral("/pipe"))) {
        const platform::Result<void> pipe = checkExtractedTree(t);
        EXPECT_FALSE(pipe);
        EXPECT_TRUE(pipe.error().contains(QStringLiteral("pipe"))) << qPrintable(pipe.error());
        QFile::remove(t + QStringLiteral("/pipe"));
    }
    if (setModeBits(t + QStringLiteral("/d.txt"), 02755)) {
        const platform::Result<void> setId = checkExtractedTree(t);
        EXPECT_FALSE(setId);
        EXPECT_TRUE(setId.error().contains(QStringLiteral("set-user 或 set-group"))) << qPrintable(setId.error());
    }
}

TEST_F(WorkspaceTest, DeleteFolderTreeRemovesNestedFolders)
{
    const QString t = scratch(QStringLiteral("tree"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/a/b/c/d.txt"), "d"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/.hidden/e"), "e"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/f.txt"), "f"));
    ASSERT_TRUE(writeTestFile(scratch(QStringLiteral("outside/keep.txt")), "keep"));
    makeSymbolicLink(scratch(QStringLiteral("outside")), t + QStringLiteral("/a/link")); // where links can be made
    const platform::Result<void> removed = deleteFolderTree(t);
    EXPECT_TRUE(removed) << qPrintable(removed.error());
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_EQ(readTestFile(scratch(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
    EXPECT_TRUE(deleteFolderTree(t)); // a missing folder is left alone
}

TEST_F(WorkspaceTest, DeleteFolderTreeKeepsAnUndeletableFileWithItsFolders)
{
    const QString t = scratch(QStringLiteral("tree"));
    const QString locked = t + QStringLiteral("/keep/inner/locked.txt");
    ASSERT_TRUE(writeTestFile(locked, "locked"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/keep/other.txt"), "other"));
    ASSERT_TRUE(writeTestFile(t + QStringLiteral("/gone/x.txt"), "x"));
    const QString inner = t + QStringLiteral("/keep/inner");
    // An ordinary user cannot delete from a folder without write permission;
    // root can, so there the file is made immutable instead.
    const bool root = permissionsDoNotApply();
    if (root) {
        if (!setImmutable(locked, true))
            GTEST_SKIP() << "running as root on a file system without immutable files";
    } else if (!setModeBits(inner, 0555)) {
        GTEST_SKIP() << "this system keeps no permission bits and has no immutable files";
    }
    const platform::Result<void> removed = deleteFolderTree(t);
    if (root)
        setImmutable(locked, false);
    else
        setModeBits(inner, 0755);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(removed.error().contains(platform::displayPath(locked))) << qPrintable(removed.error());
    EXPECT_EQ(readTestFile(locked), QByteArray("locked"));
    EXPECT_TRUE(QFileInfo(inner).isDir());
    EXPECT_TRUE(QFileInfo(t).isDir());
    EXPECT_FALSE(QFileInfo::exists(t + QStringLiteral("/keep/other.txt")));
    EXPECT_FALSE(QFileInfo::exists(t + QStringLiteral("/gone")));
}

TEST_F(WorkspaceTest, CopyFolderContentsReplacesInAnyLetterCase)
{
    const QString src = scratch(QStringLiteral("src"));
    const QString dst = scratch(QStringLiteral("dst/new/deeper"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/back.jpg"), "new picture"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/sub/inner/f.txt"), "inner"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/.dot"), "dot"));
    EXPECT_TRUE(copyFolderContents(src + QStringLiteral("/*"), dst));
    EXPECT_EQ(readTestFile(dst + QStringLiteral("/sub/inner/f.txt")), QByteArray("inner"));
    EXPECT_EQ(readTestFile(dst + QStringLiteral("/.dot")), QByteArray("dot"));

    const QString other = scratch(QStringLiteral("other"));
    ASSERT_TRUE(writeTestFile(other + QStringLiteral("/BACK.JPG"), "old picture"));
    ASSERT_TRUE(writeTestFile(other + QStringLiteral("/Sub/kept.txt"), "kept"));
    EXPECT_TRUE(copyFolderContents(src + QStringLiteral("/*"), other + QLatin1Char('/')));
    EXPECT_EQ(entriesOf(other), sorted({QStringLiteral("BACK.JPG"), QStringLiteral("Sub"), QStringLiteral(".dot")}));
    EXPECT_EQ(readTestFile(other + QStringLiteral("/BACK.JPG")), QByteArray("new picture"));
    EXPECT_EQ(readTestFile(other + QStringLiteral("/Sub/inner/f.txt")), QByteArray("inner"));
    EXPECT_EQ(readTestFile(other + QStringLiteral("/Sub/kept.txt")), QByteArray("kept"));

    EXPECT_FALSE(copyFolderContents(scratch(QStringLiteral("missing/*")), dst));
}

TEST_F(WorkspaceTest, CaseFolderHandsOutTheSpellingOnDisk)
{
    const QString root = scratch(QStringLiteral("folder"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/MSG"), "archive"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/Menu.lst"), "menu"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/msg.ok"), "saved"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/MSG.OK"), "other"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/Sub/Inner/Pic.PNG"), "png"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Custom")));
    struct Case {
        const char* name;
        const char* path; // relative to the folder
        bool file;
    } const cases[] = {
        {"msg", "MSG", true},
        {"MENU.LST", "Menu.lst", true},
        {"msg.ok", "msg.ok", true},         // the exact spelling wins over another one
        {"sub/inner/pic.png", "Sub/Inner/Pic.PNG", true}, // every part is matched
        {"custom", "Custom", false},        // a folder is handed out, but is no file
        {"Backup.bak", "Backup.bak", false}, // a new file takes the spelling given
        {"sub/New.txt", "Sub/New.txt", false},
    };
    for (const CaseFolder& folder : {CaseFolder(root), CaseFolder(root + QLatin1Char('/'))}) {
        EXPECT_EQ(folder.path(), root);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(folder.file(QString::fromLatin1(c.name)), root + QLatin1Char('/') + QString::fromLatin1(c.path));
            EXPECT_EQ(folder.hasFile(QString::fromLatin1(c.name)), c.file);
        }
    }
    // A file made after the folder value was taken is found at once.
    const CaseFolder folder(root);
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/DESKTOP.JPG"), "desk"));
    EXPECT_EQ(folder.file(QStringLiteral("DeskTop.jpg")), root + QStringLiteral("/DESKTOP.JPG"));
}

TEST_F(WorkspaceTest, FileSizeOrZero)
{
    ASSERT_TRUE(writeTestFile(scratch(QStringLiteral("Back.jpg")), QByteArray(1234, 'x')));
    EXPECT_EQ(fileSizeOrZero(scratch(QStringLiteral("Back.jpg"))), 1234u);
    // Another spelling, resolved by its folder.
    EXPECT_EQ(fileSizeOrZero(CaseFolder(scratch(QString())).file(QStringLiteral("back.JPG"))), 1234u);
    EXPECT_EQ(fileSizeOrZero(scratch(QStringLiteral("missing.jpg"))), 0u);
    EXPECT_EQ(fileSizeOrZero(kit.root()), 0u);
}

TEST_F(WorkspaceTest, ExtractResourceToFile)
{
    const platform::Result<void> missing = extractResourceToFile(QStringLiteral("no-such-resource"), scratch(QStringLiteral("x")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), QStringLiteral("程序资源“no-such-resource”缺失。"));
    EXPECT_FALSE(QFileInfo::exists(scratch(QStringLiteral("x"))));

    // A resource bundle of our own, compiled by the real rcc and registered.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    if (!QFileInfo(rcc).isExecutable())
        GTEST_SKIP() << "rcc not found";
    const QString dir = scratch(QStringLiteral("rcc"));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/blob.bin"), QByteArray("\x00\x01resource\xff", 11)));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/test.qrc"),
                              "<RCC><qresource prefix=\"/res\"><file alias=\"TestBlob\">blob.bin</file>"
                              "</qresource></RCC>\n"));
    ASSERT_EQ(toolSucceeds(rcc, {QStringLiteral("-binary"), QStringLiteral("test.qrc"), QStringLiteral("-o"), QStringLiteral("test.rcc")},
                      dir),
              0);
    const QString bundle = dir + QStringLiteral("/test.rcc");
    ASSERT_TRUE(QResource::registerResource(bundle));

    const QString target = scratch(QStringLiteral("out/Blob.DLL"));
    QDir().mkpath(scratch(QStringLiteral("out")));
    EXPECT_TRUE(extractResourceToFile(QStringLiteral("testblob"), target));
    EXPECT_EQ(readTestFile(target), QByteArray("\x00\x01resource\xff", 11));
    // An existing file of another letter case is the one replaced.
    EXPECT_TRUE(extractResourceToFile(QStringLiteral("TESTBLOB"), scratch(QStringLiteral("out/blob.dll"))));
    EXPECT_EQ(entriesOf(scratch(QStringLiteral("out"))), QStringList{QStringLiteral("Blob.DLL")});
    // A file that cannot be written.
    const platform::Result<void> unwritable =
        extractResourceToFile(QStringLiteral("TestBlob"), scratch(QStringLiteral("no/such/folder/x")));
    ASSERT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().contains(scratch(QStringLiteral("no/such/folder/x")))) << qPrintable(unwritable.error());
    QResource::unregisterResource(bundle);
}

} // namespace
