// The platform layer's system services as the program uses them, checked on
// every system the program runs on (Linux, and Windows under Wine): running
// programs with a time limit, temporary names, deleting, the well-known
// folders, names spelled as on disk, atomic replacement, the administrator
// check. The programs run are the real ones: kestovan-process-probe.
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/FileNames.h"
#include "core/platform/Paths.h"
#include "core/platform/Privileges.h"
#include "core/platform/Process.h"
#include "core/platform/ProcessHandle.h"
#include "core/platform/Settings.h"
#include "core/platform/TempFileName.h"
#include "core/platform/DeletePath.h"
#include "core/platform/SpecialFolders.h"
#include "core/session/ItemCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so the tests share no KitFolder object and
// files made through one kit are not counted on by the next test.
class PortableProcessTest : public ::testing::Test {
protected:
    KitFolder kit{false};
    // Makes the folder on demand. mkpath also succeeds when the folder is already there, so
    // repeated calls within one test give the same path and leave its contents alone.
    QString work() const
    {
        const QString w = kit.root() + QStringLiteral("/work");
        QDir().mkpath(w);
        return w;
    }
};

platform::ProgramRun probe(const QStringList& args, const QString& folder, quint32 timeoutMs = 20000)
{
    platform::ProgramRun run;
    run.program = QString::fromUtf8(KESTOVAN_PROCESS_PROBE_EXE);
    run.args = args;
    run.workFolder = folder;
    run.timeoutMs = timeoutMs;
    return run;
}

TEST_F(PortableProcessTest, ExitCodes)
{
    for (int code : {0, 1, 7, 255}) {
        const auto r = platform::runProgram(probe({QStringLiteral("exit"), QString::number(code)}, work()));
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_FALSE(r->timedOut);
        EXPECT_EQ(r->exitCode, code);
        EXPECT_EQ(r->succeeded(), code == 0);
    }
    const auto missing = platform::runProgram(probe({}, work()));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->exitCode, 2);
}

TEST_F(PortableProcessTest, ArgumentsReachTheProgramAsTheyAre)
{
    const QString dir = work();
    // Every argument is one word for the program, whatever it holds: blanks,
    // quotes, a trailing backslash, shell and command-interpreter characters,
    // Chinese text, nothing at all.
    const QStringList words{QStringLiteral("two words"), QStringLiteral("it's"), QStringLiteral("-n"),
                            QStringLiteral("say \"hi\""), QStringLiteral("C:\\end\\"),
                            QStringLiteral("a b$(touch pwned)`x`;&|<>^%PATH%*"), QStringLiteral("黑体"),
                            QString()};
    const auto r = platform::runProgram(
        probe(QStringList{QStringLiteral("args"), dir + QStringLiteral("/args.txt")} + words, dir));
    ASSERT_TRUE(r) << r.error().toStdString();
    EXPECT_TRUE(r->succeeded());
    QByteArray expected;
    for (const QString& w : words)
        expected += '[' + w.toUtf8() + "]\n";
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/args.txt")), expected);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
}

TEST_F(PortableProcessTest, TimeOutEndsTheProgramAndEveryProcessItStarted)
{
    const QString pidFile = work() + QStringLiteral("/pids");
    // The case needs the probe and its child up when the limit strikes: a
    // loaded machine (or Wine starting a process) may take longer than a
    // short limit, so a run that ended before the probe wrote both ids is
    // tried again with a longer one (every limit lies far below the child's
    // 60 s, so each run times out).
    QList<QByteArray> pids;
    for (quint32 limitMs : {3000u, 15000u, 45000u}) {
        QFile::remove(pidFile);
        const auto r = platform::runProgram(probe({QStringLiteral("tree"), pidFile}, work(), limitMs));
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_TRUE(r->timedOut);
        EXPECT_EQ(r->exitCode, platform::kTimedOutExitCode);
        EXPECT_FALSE(r->succeeded());
        pids = readTestFile(pidFile).trimmed().split(' ');
        if (pids.size() == 2)
            break;
    }
    ASSERT_EQ(pids.size(), 2) << "the probe never started its child";
    // The wait only stops a hung run.
    for (int i = 0; i < 1500 && (platform::processRunning(pids[0].toLongLong())
                                || platform::processRunning(pids[1].toLongLong()));
         ++i)
        QThread::msleep(20);
    EXPECT_FALSE(platform::processRunning(pids[0].toLongLong())) << "the program survived";
    EXPECT_FALSE(platform::processRunning(pids[1].toLongLong())) << "the program's child survived";
}

TEST_F(PortableProcessTest, WorkingFolderInputAndOutput)
{
    const QString dir = work();
    auto r = platform::runProgram(probe({QStringLiteral("pwd"), dir + QStringLiteral("/here.txt")}, dir));
    ASSERT_TRUE(r && r->succeeded());
    EXPECT_EQ(QFileInfo(QString::fromUtf8(readTestFile(dir + QStringLiteral("/here.txt")))).canonicalFilePath(),
              QFileInfo(dir).canonicalFilePath());

    platform::ProgramRun run = probe({QStringLiteral("hex")}, dir);
    run.stdinData = QByteArray("line one\nline two\n\0\xff", 20);
    r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(QByteArray::fromHex(r->out), run.stdinData);

    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/in.txt"), "theme\n"));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/out.txt"), "an older and much longer content\n"));
    run = probe({QStringLiteral("hex")}, dir);
    run.stdinFile = dir + QStringLiteral("/in.txt");
    run.stdoutFile = dir + QStringLiteral("/out.txt");
    r = platform::runProgram(run);
    ASSERT_TRUE(r) << r.error().toStdString();
    EXPECT_TRUE(r->succeeded());
    EXPECT_TRUE(r->out.isEmpty());
    EXPECT_EQ(QByteArray::fromHex(readTestFile(dir + QStringLiteral("/out.txt"))), QByteArray("theme\n"));

    run = probe({QStringLiteral("noise")}, dir);
    run.maxOutput = 64 * 1024;
    r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->exitCode, 4);
    EXPECT_LE(r->err.size(), 64 * 1024);
    EXPECT_TRUE(r->err.trimmed().endsWith("LAST-LINE"));
}

TEST_F(PortableProcessTest, TemporaryNamesComeFromTheSystemsTemporaryFolder)
{
    const QString kept = makeTempFileName(QStringLiteral("kst"), true);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_EQ(QFileInfo(kept).canonicalPath(), QFileInfo(kit.tempPath()).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QStringLiteral("kst")));

    const QString loose = makeTempFileName(QString(), false);
    ASSERT_FALSE(loose.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(loose));
    EXPECT_NE(loose, makeTempFileName(QString(), false));
}

TEST_F(PortableProcessTest, WellKnownFolders)
{
    const QString data = specialFolderPath(26);
    EXPECT_FALSE(data.isEmpty());
    EXPECT_EQ(data, platform::userDataFolder());
    EXPECT_FALSE(data.endsWith(QLatin1Char('/')));
    const QString fonts = specialFolderPath(20);
    EXPECT_EQ(fonts, platform::fontsFolder());
    EXPECT_TRUE(QFileInfo(fonts).isDir()) << fonts.toStdString();
    EXPECT_EQ(specialFolderPath(5), QString());
}

TEST_F(PortableProcessTest, DeletingAndLetterCase)
{
    const QString d = work() + QStringLiteral("/d");
    auto fill = [&] {
        writeTestFile(d + QStringLiteral("/Menu.lst"), "a");
        writeTestFile(d + QStringLiteral("/sub/deep/b.txt"), "b");
    };
    fill();
    // An existing file is named as it is spelled on disk, whatever spelling
    // asks for it; a missing one keeps the spelling asked for.
    EXPECT_EQ(platform::resolveCi(d + QStringLiteral("/MENU.LST")), d + QStringLiteral("/Menu.lst"));
    EXPECT_EQ(platform::resolveCi(d + QStringLiteral("/NEW.txt")), d + QStringLiteral("/NEW.txt"));
    EXPECT_TRUE(platform::fileExistsCi(d + QStringLiteral("/menu.LST")));
    EXPECT_EQ(platform::entryKind(d), platform::EntryKind::Folder);
    EXPECT_EQ(platform::entryKind(d + QStringLiteral("/Menu.lst")), platform::EntryKind::File);
    EXPECT_EQ(platform::entryKind(d + QStringLiteral("/none")), platform::EntryKind::Missing);

    EXPECT_TRUE(deletePath(d + QStringLiteral("/*")));
    EXPECT_TRUE(QFileInfo(d).isDir());
    EXPECT_TRUE(QDir(d).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    fill();
    EXPECT_TRUE(deletePath(d + QStringLiteral("/MENU.LST")));
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/Menu.lst")));
    EXPECT_TRUE(deletePath(d + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_FALSE(deletePath(d));
}

TEST_F(PortableProcessTest, AtomicReplacementKeepsOneFileOfOneSpelling)
{
    const QString dir = work();
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/MYSET"), "old contents, longer than the new ones\n"));
    // Written under another spelling: the existing file is the one replaced.
    ASSERT_TRUE(platform::writeFileAtomic(dir + QStringLiteral("/myset"), "new\n"));
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/MYSET")), QByteArray("new\n"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("MYSET")});

    // A finished file put in place of another; the finished one is gone.
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/msg.new"), "archive"));
    ASSERT_TRUE(platform::moveFileAtomic(dir + QStringLiteral("/msg.new"), dir + QStringLiteral("/MYSET")));
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/MYSET")), QByteArray("archive"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("MYSET")});

    // A new file in a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(platform::writeFileAtomic(dir + QStringLiteral("/missing/file"), "x"));
}

// The add-on catalogue through the program door: 7-Zip found beside the
// program or on the search path, the password handed over on its standard
// input, the archive unpacked into a private temporary folder that is gone
// afterwards.
TEST_F(PortableProcessTest, EncryptedCatalogueIsUnpackedBySevenZip)
{
    const QString src = work() + QStringLiteral("/src");
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/Config.ini"),
                              "[Config]\r\nshow=1\r\n[WinPE Tools]\r\npng=pics/tools.png\r\n[Games]\r\n"
                              "png=pics/games.png\r\nsel=0\r\n"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/pics/tools.png"), "tools picture"));
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/pics/games.png"), "games picture"));
    const QString data = kit.dataPath();
    const platform::Result<void> packed = makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")},
                                                       data + QStringLiteral("Res.7z"),
                                                       platform::resArchivePassword());
    ASSERT_TRUE(packed) << qPrintable(packed.error());

    ItemCatalogue catalogue(data);
    ASSERT_TRUE(catalogue.unpack()) << qPrintable(catalogue.errorMessage());
    const QString unpacked = catalogue.tempPath();
    EXPECT_EQ(QFileInfo(unpacked).canonicalPath(), QFileInfo(kit.tempPath()).canonicalFilePath());
    EXPECT_EQ(readTestFile(unpacked + QStringLiteral("pics/games.png")), QByteArray("games picture"));
    ASSERT_TRUE(catalogue.loadItems());
    ASSERT_EQ(catalogue.items().size(), size_t(2));
    EXPECT_EQ(catalogue.items()[0].name, QStringLiteral("WinPE Tools"));
    EXPECT_EQ(catalogue.items()[1].picture, QStringLiteral("pics/games.png"));
    EXPECT_FALSE(catalogue.items()[1].selected);
    catalogue.removeUnpacked();
    EXPECT_FALSE(QFileInfo::exists(unpacked));

    // A wrong password unpacks nothing and says so.
    ItemCatalogue wrong(data);
    ASSERT_TRUE(makeSevenZip(src, {QStringLiteral("Config.ini")}, data + QStringLiteral("Res.7z"),
                             QStringLiteral("not the password")));
    EXPECT_FALSE(wrong.unpack());
    EXPECT_FALSE(wrong.errorMessage().isEmpty());
}

// A process handle ends the process it holds and nothing else: not another
// program, and nothing once its process has ended and been waited for.
TEST_F(PortableProcessTest, AProcessHandleEndsItsOwnProcessOnly)
{
    auto sleeper = [](QProcess& p) {
        p.start(QString::fromUtf8(KESTOVAN_PROCESS_PROBE_EXE), {QStringLiteral("sleep"), QStringLiteral("60000")});
        return p.waitForStarted(20000);
    };
    QProcess held;
    QProcess other;
    ASSERT_TRUE(sleeper(held));
    ASSERT_TRUE(sleeper(other));
    platform::ProcessHandle handle;
    ASSERT_TRUE(handle.hold(held.processId()));
    handle.kill();
    EXPECT_TRUE(held.waitForFinished(20000)) << "the held process runs on";
    // Killed (a signal on Linux, exit code 1 on Windows), not its own end.
    EXPECT_TRUE(held.exitStatus() == QProcess::CrashExit || held.exitCode() != 0);
    // The held process has ended and been waited for; ending it again, with
    // the handle or after letting go, reaches no process.
    handle.kill();
    handle.release();
    handle.kill();
    EXPECT_FALSE(handle.hold(0));
    handle.kill();
    EXPECT_FALSE(other.waitForFinished(500));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(20000);
}

TEST_F(PortableProcessTest, AdministratorCheckPassesForTheDebugPrivilege)
{
    EXPECT_TRUE(platform::enablePrivilege(QStringLiteral("SeDebugPrivilege")));
}

} // namespace
