// The editing session on kits where users keep them: folders with Chinese
// names and spaces, a path longer than the old 260-character limit, a
// background picture with a Chinese name; the working folder it makes; copies
// that fail half way; and (on Windows) files another program holds open.
// Every case starts, prepares, saves and restores through EditingSession on a
// copy of the sample kit made by the real kestovan-sample-kit.
#include "archives.h"
#include "kit.h"
#include "ReplaceHold.h"
#include "SystemFeatures.h"
#include "trees.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"
#include "core/platform/FileNames.h"
#include "core/platform/Paths.h"
#include "core/formats/CpioArchive.h"
#include "core/session/CaseFolder.h"
#include "core/session/EditingSession.h"
#include "core/session/SavePipeline.h"
#include "core/session/Workspace.h"
#include "core/session/ItemCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Names as Chinese users give them: characters outside every 8-bit code page
// but the Chinese ones, and spaces.
const QString kKitFolderName = QStringLiteral("我的 启动盘");
const QString kPictureName = QStringLiteral("我的 背景图片.jpg");

// A folder of the given total length (at least), made of Chinese-named parts
// below base.
QString longFolder(const QString& base, int length)
{
    QString path = base;
    for (int i = 1; path.size() < length; ++i)
        path += QStringLiteral("/第%1层 很长的文件夹名字用来超过路径长度的限制").arg(i);
    return path;
}

class UserFilesTest : public ::testing::Test {
protected:
    KitFolder kit; // the sample kit, copied from here to where each case keeps it

    // A copy of the sample kit in folder (made with the folders above it).
    QString placeKit(const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder)) << qPrintable(folder);
        EXPECT_TRUE(copyTree(kit.dataPath(), folder));
        return platform::withSlash(folder);
    }

    // A JPEG picture with a Chinese name: the kit's factory background.
    QString chineseNamedPicture(const QString& kitPath)
    {
        const QString picture = kit.root() + QStringLiteral("/图片 文件夹/") + kPictureName;
        EXPECT_TRUE(writeTestFile(picture, readTestFile(CaseFolder(kitPath).file(QStringLiteral("Back.tmp")))));
        return picture;
    }
};

// The text of a failed save.
QString saveFailure(const SaveOutcome& out)
{
    return out.error.isEmpty() ? out.result.error() : out.error;
}

TEST_F(UserFilesTest, KitsInChineseAndLongFoldersOpenSaveAndRestore)
{
    struct Case {
        const char* what;
        QString folder;
    };
    const QString base = kit.root() + QLatin1Char('/') + kKitFolderName;
    const QList<Case> cases{
        {"a folder with Chinese characters and a space", base + QStringLiteral("/张三 的工具包")},
        {"a folder whose files' paths pass 260 characters", longFolder(base + QStringLiteral("/长路径"), 270)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString kitPath = placeKit(c.folder);
        ASSERT_GT(QString(kitPath + QStringLiteral("Modify/gfxboot.cfg")).size(), c.folder.size());
        const QString picture = chineseNamedPicture(kitPath);
        {
            EditingSession session(kitPath);
            const platform::Result<void> started = session.start();
            ASSERT_TRUE(started) << qPrintable(started.error());
            const PrepareOutcome prepared = session.prepare();
            ASSERT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
            ASSERT_TRUE(QFileInfo(session.files().modifyDir + QStringLiteral("/back.jpg")).isFile());

            const platform::Result<BackgroundChoice> chosen =
                session.chooseBackground(picture, BackgroundTarget::Boot, {});
            ASSERT_TRUE(chosen) << qPrintable(chosen.error());
            EXPECT_EQ(chosen->step, BackgroundChoice::Step::Adopted);
            const SaveOutcome saved = session.save(QStringLiteral("1"), QStringLiteral("7"));
            ASSERT_FALSE(saved.failed()) << qPrintable(saveFailure(saved));
            const CaseFolder custom(kitPath + QStringLiteral("Custom"));
            EXPECT_EQ(readTestFile(custom.file(QStringLiteral("MESSAGE"))),
                      readTestFile(CaseFolder(kitPath).file(QStringLiteral("msg.ok"))));
            EXPECT_TRUE(readTestFile(custom.file(QStringLiteral("MENU.LST"))).contains("timeout 7"));

            const platform::Result<void> restored = session.restore();
            ASSERT_TRUE(restored) << qPrintable(restored.error());
            EXPECT_FALSE(QFileInfo::exists(session.files().modifyDir));
            EXPECT_FALSE(QFileInfo::exists(kitPath + QStringLiteral("MSG.ok")));
            session.finish();
        }
        // The restored kit opens again, from the factory theme.
        EditingSession again(kitPath);
        ASSERT_TRUE(again.start());
        const PrepareOutcome prepared = again.prepare();
        EXPECT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
        again.finish();
    }
}

TEST_F(UserFilesTest, WorkingFolderIsNewAndPrivateAndOnlyItIsRemoved)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    EditingSession session(kitPath);
    const platform::Result<void> started = session.start();
    ASSERT_TRUE(started) << qPrintable(started.error());
    const QString temp = platform::withoutSlash(session.files().tempPath);
    ASSERT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(temp.startsWith(kit.tempPath() + QLatin1Char('/'))) << qPrintable(temp);
    // Only its owner may enter it, where the system keeps modes.
    if (keepsPermissionBits()) {
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFileInfo(temp).permissions() & others, QFile::Permissions()) << "the working folder is not private";
    }
    session.finish();
    EXPECT_FALSE(QFileInfo::exists(temp));
    // A folder of that name made by anyone else afterwards is not the
    // session's to remove.
    ASSERT_TRUE(writeTestFile(temp + QStringLiteral("/theirs.txt"), "not the editor's"));
    session.finish();
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/theirs.txt")));
}

TEST_F(UserFilesTest, StartFailsNamingTheFolderWhenNoWorkingFolderCanBeMade)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    // The temporary folder is a file: nothing can be made in it.
    ASSERT_TRUE(QDir(kit.tempPath()).removeRecursively());
    ASSERT_TRUE(writeTestFile(kit.tempPath(), "a file, not a folder"));
    EditingSession session(kitPath);
    const platform::Result<void> started = session.start();
    EXPECT_FALSE(started);
    EXPECT_TRUE(started.error().contains(platform::displayPath(kit.tempPath()))) << qPrintable(started.error());
    EXPECT_TRUE(session.files().tempPath.isEmpty());
    session.finish();
    EXPECT_EQ(readTestFile(kit.tempPath()), "a file, not a folder");
}

TEST_F(UserFilesTest, CatalogueRemovesOnlyTheFolderItMade)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    // A catalogue that cannot be unpacked: its folder goes at once, and
    // whatever later takes that name stays.
    ASSERT_TRUE(writeTestFile(kitPath + QStringLiteral("Res.7z"), "7z\xBC\xAF\x27\x1C broken"));
    ItemCatalogue catalogue(kitPath);
    EXPECT_FALSE(catalogue.unpack());
    EXPECT_EQ(QDir(kit.tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    const QString left = catalogue.tempPath();
    EXPECT_TRUE(left.isEmpty()) << "the catalogue still names the folder it no longer has: " << qPrintable(left);
    if (!left.isEmpty()) {
        ASSERT_TRUE(writeTestFile(left + QStringLiteral("theirs.txt"), "not the editor's"));
        catalogue.removeUnpacked();
        EXPECT_TRUE(QFileInfo::exists(left + QStringLiteral("theirs.txt")))
            << "the catalogue removed a folder it did not make";
    }
}

// The working copy that cannot be made whole stops the start, naming what
// failed: a layout that was not copied is never read as the default one (and
// saved so).
TEST_F(UserFilesTest, WorkingCopyThatCannotBeMadeStopsTheStart)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    const QString modify = kitPath + QStringLiteral("Modify");
    // Something no user (root included) can make a folder of: a file in
    // its place.
    ASSERT_TRUE(writeTestFile(modify, "a file where the working copy goes"));
    EditingSession session(kitPath);
    ASSERT_TRUE(session.start());
    const PrepareOutcome prepared = session.prepare();
    EXPECT_TRUE(prepared.refused);
    EXPECT_TRUE(prepared.refusal.contains(platform::displayPath(modify))) << qPrintable(prepared.refusal);
    session.finish();
}

TEST_F(UserFilesTest, CopyFailingHalfWayStopsTheStartAndLeavesNoHalfCopy)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    {
        EditingSession first(kitPath);
        ASSERT_TRUE(first.start());
        const PrepareOutcome firstPrepared = first.prepare();
        ASSERT_FALSE(firstPrepared.refused) << qPrintable(firstPrepared.refusal);
        first.finish();
    }
    // The working copy lost its background; a file in it that cannot be
    // replaced or removed (immutable: root cannot change it either) stops the
    // fresh copy half way.
    const QString modify = kitPath + QStringLiteral("Modify");
    ASSERT_TRUE(QFile::remove(CaseFolder(modify).file(QStringLiteral("back.jpg"))));
    const QString locked = CaseFolder(modify).file(QStringLiteral("gfxboot.cfg"));
    if (!setImmutable(locked, true))
        GTEST_SKIP() << "this file system has no immutable files (chattr +i failed)";
    EditingSession session(kitPath);
    ASSERT_TRUE(session.start());
    const PrepareOutcome prepared = session.prepare();
    setImmutable(locked, false);
    EXPECT_TRUE(prepared.refused);
    EXPECT_TRUE(prepared.refusal.contains(platform::displayPath(locked))) << qPrintable(prepared.refusal);
    EXPECT_FALSE(QFileInfo::exists(CaseFolder(modify).file(QStringLiteral("back.jpg"))))
        << "a half-made working copy was left to be edited";
    session.finish();
    // Once the file can be changed again, the next start makes the copy.
    EditingSession again(kitPath);
    ASSERT_TRUE(again.start());
    const PrepareOutcome redone = again.prepare();
    EXPECT_FALSE(redone.refused) << qPrintable(redone.refusal);
    again.finish();
}

TEST_F(UserFilesTest, RestoreThatCannotFinishSaysSo)
{
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    EditingSession session(kitPath);
    ASSERT_TRUE(session.start());
    const PrepareOutcome prepared = session.prepare();
    ASSERT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
    // DeskTop.jpg cannot be replaced by the factory picture: a folder has its
    // name.
    const QString desktop = CaseFolder(kitPath).file(QStringLiteral("DeskTop.jpg"));
    ASSERT_TRUE(QFile::remove(desktop));
    ASSERT_TRUE(writeTestFile(desktop + QStringLiteral("/inside.txt"), "a folder in the way"));
    const platform::Result<void> restored = session.restore();
    EXPECT_FALSE(restored) << "a restore that could not put DeskTop.jpg back was reported as done";
    EXPECT_TRUE(restored.error().contains(platform::displayPath(desktop))) << qPrintable(restored.error());
    session.finish();
}

// A restore that meets a file it cannot move or remove leaves a kit that
// works: either nothing has changed (the edited theme whole, MSG.ok and the
// working copy as they were, a save goes through) or the restore is done and
// what could not be removed lies out of the way until a later start.
TEST_F(UserFilesTest, RestoreThatCannotFinishLeavesAWorkingCopyThatWorks)
{
    enum class Obstacle { HeldFile, MountPoint, UndeletableFile };
    // What the restore can do: refuse with nothing changed (the working
    // copy cannot be moved), or finish (it can be moved, not yet removed).
    enum class Outcome { NothingChanges, Restored, Either };
    struct Case {
        const char* what;
        Obstacle obstacle;
        Outcome outcome;
    };
    const QList<Case> cases{
        // Windows: another program holds a file of the working copy open
        // without sharing it. The file cannot be removed; Windows refuses to
        // rename its folder too, Wine renames it: either way the kit works.
        {"a file of the working copy held by another program", Obstacle::HeldFile, Outcome::Either},
        // Linux: a folder that cannot be renamed while its files can be
        // removed, as a held file's folder on Windows.
        {"the working copy a mount point", Obstacle::MountPoint, Outcome::NothingChanges},
        // Linux: one file that not even root may remove (immutable).
        {"a file of the working copy that cannot be removed", Obstacle::UndeletableFile, Outcome::Restored},
    };
    const QString holdFile = QStringLiteral(KESTOVAN_HOLD_FILE_EXE);
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString kitPath = placeKit(kit.root() + QStringLiteral("/还原 %1").arg(int(c.obstacle)));
        const QString modify = kitPath + QStringLiteral("Modify");
        EditingSession session(kitPath);
        ASSERT_TRUE(session.start());
        const PrepareOutcome prepared = session.prepare();
        ASSERT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
        const SaveOutcome saved = session.save(QStringLiteral("1"), QStringLiteral("7"));
        ASSERT_FALSE(saved.failed()) << qPrintable(saveFailure(saved));
        const CaseFolder data(kitPath);
        const QString archive = data.file(QStringLiteral("msg.ok"));
        const QByteArray archiveBytes = readTestFile(archive);
        ASSERT_FALSE(archiveBytes.isEmpty());
        const TreeSnapshot working = snapshotTree(modify);
        QString blocked = CaseFolder(modify).file(QStringLiteral("back.jpg"));

        // The obstacle, where this system has it.
        std::unique_ptr<QProcess> holder;
        bool placed = false;
        switch (c.obstacle) {
        case Obstacle::HeldFile:
            if (!holdFile.isEmpty()) {
                holder = std::make_unique<QProcess>();
                holder->start(holdFile, {QDir::toNativeSeparators(blocked)});
                ASSERT_TRUE(holder->waitForStarted(30000));
                ASSERT_TRUE(holder->waitForReadyRead(30000)) << holder->readAllStandardError().constData();
                ASSERT_TRUE(holder->readAllStandardOutput().startsWith("HELD"));
                placed = true;
            }
            break;
        case Obstacle::MountPoint:
            placed = bindFolderOnItself(modify, true);
            break;
        case Obstacle::UndeletableFile:
            placed = setImmutable(blocked, true);
            break;
        }
        const auto release = [&] {
            if (!placed)
                return;
            placed = false;
            switch (c.obstacle) {
            case Obstacle::HeldFile:
                holder->write("\n");
                holder->closeWriteChannel();
                EXPECT_TRUE(holder->waitForFinished(30000));
                break;
            case Obstacle::MountPoint:
                EXPECT_TRUE(bindFolderOnItself(modify, false));
                break;
            case Obstacle::UndeletableFile:
                EXPECT_TRUE(setImmutable(blocked, false));
                break;
            }
        };
        // Released however the case ends (an immutable file left behind
        // could not be cleaned up).
        struct Released {
            std::function<void()> release;
            ~Released() { release(); }
        } released{release};
        if (!placed) {
            std::printf("[ SKIPPED  ] %s: not on this system\n", c.what);
            session.finish();
            continue;
        }
        ++ran;

        const platform::Result<void> restored = session.restore();
        if (c.outcome == Outcome::Either)
            std::printf("%s: %s\n", c.what, restored ? "moved aside and restored" : "not moved, nothing changed");
        const bool refused = c.outcome == Outcome::NothingChanges || (c.outcome == Outcome::Either && !restored);
        if (refused) {
            release();
            // Nothing has changed, and the person is told why.
            EXPECT_FALSE(restored) << "a restore that could not move the working copy was reported as done";
            const QString text = restored ? QString() : restored.error();
            EXPECT_TRUE(text.contains(platform::displayPath(c.obstacle == Obstacle::HeldFile ? blocked : modify)))
                << qPrintable(text);
            EXPECT_TRUE(text.contains(QStringLiteral("编辑过的主题原样保留"))) << qPrintable(text);
            if (c.obstacle == Obstacle::HeldFile) {
                EXPECT_TRUE(text.contains(QStringLiteral("正被另一个程序占用"))) << qPrintable(text);
            }
            EXPECT_EQ(readTestFile(archive), archiveBytes) << "the saved theme is gone";
            EXPECT_EQ(treeChanges(working, snapshotTree(modify)), QStringList()) << "the working copy changed";
        } else {
            // Done: the old working copy lies aside, out of the way.
            EXPECT_TRUE(restored) << qPrintable(restored ? QString() : restored.error());
            EXPECT_FALSE(QFileInfo::exists(archive));
            const QStringList aside = QDir(kitPath).entryList({QStringLiteral(".Modify-removed-*")},
                                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            ASSERT_EQ(aside.size(), 1) << qPrintable(QDir(kitPath).entryList(QDir::AllEntries | QDir::Hidden).join(QLatin1Char(' ')));
            blocked = kitPath + aside.first() + QStringLiteral("/") + QFileInfo(blocked).fileName();
            EXPECT_EQ(QDir(kitPath + aside.first()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QFileInfo(blocked).fileName()});
            const PrepareOutcome again = session.prepare(); // as the window does after a restore
            EXPECT_FALSE(again.refused) << qPrintable(again.refusal);
            EXPECT_EQ(treeChanges(snapshotTree(kitPath + QStringLiteral("Default")), snapshotTree(modify),
                                  {QStringLiteral("MSG"), QStringLiteral("list.txt")}),
                      QStringList())
                << "the working copy is not a fresh copy of the factory theme";
        }
        // The working copy works: a save goes through and writes the theme.
        const SaveOutcome after = session.save(QStringLiteral("1"), QStringLiteral("8"));
        EXPECT_FALSE(after.failed()) << qPrintable(saveFailure(after));
        EXPECT_TRUE(checkExtractedTree(modify));
        EXPECT_TRUE(readTestFile(CaseFolder(kitPath + QStringLiteral("Custom")).file(QStringLiteral("MENU.LST")))
                        .contains("timeout 8"));
        EXPECT_FALSE(readTestFile(data.file(QStringLiteral("msg.ok"))).isEmpty());
        session.finish();
        release();

        // A later start removes what was left aside; a restore then goes
        // through and leaves nothing beside the data folder's own files.
        EditingSession later(kitPath);
        ASSERT_TRUE(later.start());
        const PrepareOutcome reopened = later.prepare();
        EXPECT_FALSE(reopened.refused) << qPrintable(reopened.refusal);
        const platform::Result<void> restoredLater = later.restore();
        EXPECT_TRUE(restoredLater) << qPrintable(restoredLater ? QString() : restoredLater.error());
        for (const QString& e : QDir(kitPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(e.startsWith(QLatin1Char('.'))) << "left in the data folder: " << qPrintable(e);
        later.finish();
    }
    if (ran == 0)
        GTEST_SKIP() << "no case's obstacle can be made on this system";
}

// Another program holds each file the save writes, in turn, without sharing
// it: the save waits a moment, then stops with a message naming the file and
// asking to close that program; the last saved theme and the working copy
// stay whole, and the save succeeds once the file is free.
TEST_F(UserFilesTest, FilesHeldByAnotherProgramStopTheSaveAndLoseNothing)
{
    const QString holdFile = QStringLiteral(KESTOVAN_HOLD_FILE_EXE);
    if (holdFile.isEmpty())
        GTEST_SKIP() << "files are held open without sharing on Windows only (kestovan-hold-file)";
    const QString kitPath = placeKit(kit.root() + QLatin1Char('/') + kKitFolderName);
    EditingSession session(kitPath);
    ASSERT_TRUE(session.start());
    const PrepareOutcome prepared = session.prepare();
    ASSERT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
    const SaveOutcome first = session.save(QStringLiteral("1"), QStringLiteral("5"));
    ASSERT_FALSE(first.failed()) << qPrintable(saveFailure(first));

    const CaseFolder data(kitPath);
    const CaseFolder custom(kitPath + QStringLiteral("Custom"));
    const CaseFolder working(session.files().modifyDir);
    const QStringList held{data.file(QStringLiteral("MENU.LST")), custom.file(QStringLiteral("MESSAGE")),
                           working.file(QStringLiteral("gfxboot.cfg")), data.file(QStringLiteral("MYSET")),
                           data.file(QStringLiteral("msg.ok")), custom.file(QStringLiteral("MENU.LST"))};
    int timeout = 6;
    for (const QString& file : held) {
        SCOPED_TRACE(qPrintable(file));
        QMap<QString, QByteArray> before;
        for (const QString& f : held)
            before.insert(f, readTestFile(f));
        QProcess holder;
        holder.start(holdFile, {QDir::toNativeSeparators(file)});
        ASSERT_TRUE(holder.waitForStarted(30000));
        ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().constData();
        ASSERT_TRUE(holder.readAllStandardOutput().startsWith("HELD")) << holder.readAllStandardError().constData();

        const SaveOutcome blocked = session.save(QStringLiteral("1"), QString::number(++timeout));
        holder.write("\n");
        holder.closeWriteChannel();
        EXPECT_TRUE(holder.waitForFinished(30000));
        EXPECT_TRUE(blocked.failed());
        const QString text = saveFailure(blocked);
        EXPECT_TRUE(text.contains(platform::displayPath(file))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("正被另一个程序占用"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("请关闭占用它的程序"))) << qPrintable(text);
        if (file == held.first())
            std::printf("the message of a save whose file is held:\n%s\n", text.toUtf8().constData());
        // Nothing is lost: the held file and the files of the last save are
        // whole (each either the old or the new file, no temporary left
        // beside them), and the working copy still opens.
        EXPECT_EQ(readTestFile(file), before.value(file)) << "the held file changed";
        const QMap<QString, QByteArray> kitAfter = folderFiles(kitPath);
        for (auto it = kitAfter.cbegin(); it != kitAfter.cend(); ++it)
            EXPECT_FALSE(QFileInfo(it.key()).fileName().startsWith(QLatin1Char('.'))) << qPrintable(it.key());
        for (const QString& other : held)
            EXPECT_FALSE(readTestFile(other).isEmpty()) << qPrintable(other);
        EXPECT_TRUE(checkExtractedTree(session.files().modifyDir));

        // Free again: the same save goes through.
        const SaveOutcome again = session.save(QStringLiteral("1"), QString::number(timeout));
        EXPECT_FALSE(again.failed()) << qPrintable(saveFailure(again));
        EXPECT_TRUE(readTestFile(custom.file(QStringLiteral("MENU.LST"))).contains(
            QStringLiteral("timeout %1").arg(timeout).toUtf8()));
        EXPECT_EQ(readTestFile(custom.file(QStringLiteral("MESSAGE"))), readTestFile(data.file(QStringLiteral("msg.ok"))));
    }
    session.finish();
}

// A kit in a folder a cloud service keeps in sync (a synced Documents or
// Desktop folder): there its files and folders are reparse points that a file
// system filter serves, and they are files and folders like any other. Only
// the reparse points that name another entry (symbolic links, junctions,
// mount points) are links. The tags are the values Windows gives; Wine makes
// no reparse points of its own to look at (its CreateSymbolicLinkW makes
// nothing, and FSCTL_SET_REPARSE_POINT is not supported).
TEST(CloudFolders, OnlyReparsePointsThatNameAnotherEntryAreLinks)
{
    using platform::EntryKind;
    const struct {
        const char* tag;
        quint32 value;
        EntryKind asFile;
        EntryKind asFolder;
    } tags[] = {
        {"IO_REPARSE_TAG_SYMLINK", 0xA000000C, EntryKind::Link, EntryKind::Link},
        {"IO_REPARSE_TAG_MOUNT_POINT (junction)", 0xA0000003, EntryKind::Link, EntryKind::Link},
        {"IO_REPARSE_TAG_LX_SYMLINK", 0xA000001D, EntryKind::Link, EntryKind::Link},
        {"IO_REPARSE_TAG_GLOBAL_REPARSE", 0xA0000019, EntryKind::Link, EntryKind::Link},
        {"no tag to be read", 0, EntryKind::Link, EntryKind::Link},
        {"IO_REPARSE_TAG_CLOUD", 0x9000001A, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_CLOUD_1", 0x9000101A, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_CLOUD_3", 0x9000301A, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_CLOUD_F", 0x9000F01A, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_ONEDRIVE", 0x80000021, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_PROJFS", 0x9000001C, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_DEDUP", 0x80000013, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_WOF (compressed)", 0x80000017, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_HSM", 0xC0000004, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_APPEXECLINK", 0x8000001B, EntryKind::File, EntryKind::Folder},
        {"IO_REPARSE_TAG_AF_UNIX", 0x80000023, EntryKind::Other, EntryKind::Other},
    };
    for (const auto& t : tags) {
        EXPECT_EQ(platform::reparsePointKind(t.value, false), t.asFile) << t.tag << " on a file";
        EXPECT_EQ(platform::reparsePointKind(t.value, true), t.asFolder) << t.tag << " on a folder";
    }

    // Entries that are no reparse points keep their kinds.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/同步 文件夹-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeTestFile(dir.filePath(QStringLiteral("MENU.LST")), "title 菜单\n"));
    EXPECT_EQ(platform::entryKind(dir.filePath(QStringLiteral("MENU.LST"))), EntryKind::File);
    EXPECT_EQ(platform::entryKind(dir.path()), EntryKind::Folder);
    // A link to a folder stays a link (under Wine a reparse point whose tag
    // Wine does not give).
    const QString link = dir.filePath(QStringLiteral("链接"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("主题")));
    if (!makeHostFolderLink(dir.filePath(QStringLiteral("主题")), link))
        GTEST_SKIP() << "no folder link can be made here (Windows itself)";
    EXPECT_EQ(platform::entryKind(link), EntryKind::Link);
    EXPECT_EQ(platform::entryStatus(link).kind, EntryKind::Link);
    EXPECT_TRUE(removeHostLink(link));
}

// A replacement clears up beside its file only what this writer leaves there
// (a finished temporary whose rename never came, an old file moved aside):
// files a person or another program keeps beside it, however alike in name,
// stay as they are. An old file moved aside while the name is missing is put
// back under the name instead of removed.
TEST(UserFilesBeside, ReplacementClearsUpOnlyWhatTheWriterLeft)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/菜单 旁边-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("MENU.LST"));
    // Look-alikes that are not this writer's, each with its own contents.
    const QStringList kept{
        QStringLiteral(".MENU.LST.backup"),                  // a user's copy: six letters
        QStringLiteral(".MENU.LST.Ab3xZ9"),                  // six letters and digits, no marker
        QStringLiteral(".MENU.LST.kestovan-tmp-Ab3xZ"),      // one short
        QStringLiteral(".MENU.LST.kestovan-tmp-Ab3xZ90"),    // one long
        QStringLiteral(".MENU.LST.kestovan-tmp-Ab3xZ9.txt"), // more after it
        QStringLiteral(".MENU.LST.kestovan-tmp-备份文件一二"), // six letters, not ASCII
        QStringLiteral(".MENU.LST.kestovan-tmp-Ab3x_9"),     // not only letters and digits
        QStringLiteral("MENU.LST.kestovan-tmp-Ab3xZ9"),      // not hidden
        QStringLiteral(".MENU.LSTX.kestovan-tmp-Ab3xZ9"),    // another file's
        QStringLiteral(".MYSET.kestovan-tmp-Qw12er"),        // another file's
        QStringLiteral(".MENU.LST.kestovan-new-Ab3xZ9"),     // another marker
    };
    // What the writer itself leaves.
    const QStringList stale{QStringLiteral(".MENU.LST.kestovan-tmp-Ab3xZ9"),
                            QStringLiteral(".MENU.LST.kestovan-old-Cd4yW0")};
    for (const QString& name : kept + stale)
        ASSERT_TRUE(writeTestFile(dir.filePath(name), name.toUtf8())) << qPrintable(name);
    ASSERT_TRUE(writeTestFile(target, "title 旧的\n"));

    const platform::Result<void> written = platform::writeFileAtomic(target, "title 新的\n");
    ASSERT_TRUE(written) << qPrintable(written.error());
    EXPECT_EQ(readTestFile(target), QByteArray("title 新的\n"));
    for (const QString& name : kept)
        EXPECT_EQ(readTestFile(dir.filePath(name)), name.toUtf8()) << qPrintable(name) << " was touched";
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << qPrintable(name) << " was left";

    // The name missing and the old file still aside: it comes back.
    ASSERT_TRUE(QFile::rename(target, dir.filePath(QStringLiteral(".MENU.LST.kestovan-old-Ef5vU1"))));
    platform::atomic_parts::removeStaleTemporaries(dir.path(), QStringLiteral("MENU.LST"), Qt::CaseSensitive);
    EXPECT_EQ(readTestFile(target), QByteArray("title 新的\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".MENU.LST.kestovan-old-Ef5vU1"))));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << qPrintable(name);
}

// Another program takes hold of the new file at the moment the system's
// replace has moved the target aside, before the new file is in its place (a
// virus scan opening a file just written), and keeps it past the time a write
// waits; in the second case it holds the moved target too. The write fails,
// naming the file, and the target's name never ends up empty where that can
// be helped: the old file goes back. Where even the old file is held, both
// stay in the folder and the message says where each is. Once the files are
// free, the next write puts its file in place and leaves nothing beside it.
TEST(ReplaceInterrupted, TargetMovedAsideComesBackOrIsNamed)
{
    const QString holdProgram = QStringLiteral(KESTOVAN_HOLD_FILE_EXE);
    if (holdProgram.isEmpty())
        GTEST_SKIP() << "files are held against renaming on Windows only (kestovan-hold-file)";
    const struct {
        const char* what;
        bool holdMovedTarget;
    } cases[] = {
        {"the new file is held", false},
        {"the new file and the moved target are held", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/替换 中断-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("MENU.LST"));
        const QByteArray oldData = "title 旧的菜单\n";
        const QByteArray newData = "title 新的菜单\n";
        ASSERT_TRUE(writeTestFile(target, oldData));

        HoldWhenTargetMovedAside hold(target, holdProgram, c.holdMovedTarget);
        if (!hold.watching()) {
            ASSERT_FALSE(runsUnderWine()) << qPrintable(hold.whyNot());
            GTEST_SKIP() << qPrintable(hold.whyNot());
        }
        const platform::Result<void> written = platform::writeFileAtomic(target, newData);
        if (!hold.happened()) {
            // Wine's replace moves the target aside first; a system whose
            // replace never does has no such moment.
            ASSERT_FALSE(runsUnderWine()) << "the replace never moved the target aside";
            GTEST_SKIP() << "this system's replace does not move the target aside";
        }
        ASSERT_TRUE(hold.holdError().isEmpty()) << qPrintable(hold.holdError());
        ASSERT_FALSE(written) << "the write went through although its file was held";
        const QString text = written.error();
        std::printf("%s: %s\n", c.what, text.toUtf8().constData());
        EXPECT_TRUE(text.contains(platform::displayPath(target))) << qPrintable(text);

        // What the failed write left (looked at once the files are free
        // again): the old file back in place, or, where the old file was held
        // where it had been moved to, both files in the folder under the
        // names the message gives.
        hold.release();
        const QMap<QString, QByteArray> files = folderFiles(dir.path());
        const QString left = QStringList(files.keys()).join(QLatin1Char(' '));
        if (!c.holdMovedTarget) {
            EXPECT_EQ(readTestFile(target), oldData) << "left: " << qPrintable(left);
            EXPECT_TRUE(text.contains(QStringLiteral("正被另一个程序占用"))) << qPrintable(text);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
            const QString oldFile = files.key(oldData);
            const QString newFile = files.key(newData);
            ASSERT_FALSE(oldFile.isEmpty()) << "the old file is gone; left: " << qPrintable(left);
            ASSERT_FALSE(newFile.isEmpty()) << "the new file is gone; left: " << qPrintable(left);
            EXPECT_TRUE(text.contains(platform::displayPath(dir.filePath(oldFile)))) << qPrintable(text);
            EXPECT_TRUE(text.contains(platform::displayPath(dir.filePath(newFile)))) << qPrintable(text);
        }

        const platform::Result<void> again = platform::writeFileAtomic(target, newData);
        ASSERT_TRUE(again) << qPrintable(again.error());
        EXPECT_EQ(readTestFile(target), newData);
        const QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(after, QStringList{QStringLiteral("MENU.LST")}) << qPrintable(after.join(QLatin1Char(' ')));
    }
}

} // namespace
