// Running programs, temporary names, deleting and the well-known folders,
// all against the real system.
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "tests/support/SystemFeatures.h"
#include "core/platform/Paths.h"
#include "core/platform/Process.h"
#include "core/platform/TempFileName.h"
#include "core/platform/DeletePath.h"
#include "core/platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// True while a process with that id exists and is not a zombie.
bool processAlive(qint64 pid)
{
    // A process that is gone has no stat file, so a failed open already answers the question.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or ")", so the last ")"
    // marks its end. In "42 (sh) S 1" it is at index 6 and the state letter at 8, which is close +
    // 2.
    const int close = text.lastIndexOf(')');
    // A killed process keeps its entry as a zombie until its parent collects it; counting Z as
    // alive could keep the wait in the time-out test going although the kill worked. The size
    // check keeps at() inside the text.
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

// GoogleTest builds a new fixture object for each test, so no test sees the kit object of another.
class ProcessTest : public ::testing::Test {
protected:
    KitFolder kit{false};
    // The cases that run POSIX tools (sh, sleep, cat) need them installed.
    static bool posixTools() { return !platform::findProgram(QStringLiteral("sh")).isEmpty(); }
    QString work() const
    {
        // Calling this again in the same test is harmless: mkpath accepts a folder that exists,
        // and files already in it stay.
        const QString w = kit.root() + QStringLiteral("/work");
        QDir().mkpath(w);
        return w;
    }
};

// The program with args in the test's work folder, within timeoutMs.
platform::ProgramRun programRun(const QString& program, const QStringList& args, const QString& folder,
                         quint32 timeoutMs = 10000)
{
    // Fields not set here keep the defaults of ProgramRun; tests that need input, output files or
    // an output bound set them on the returned value.
    platform::ProgramRun run;
    run.program = program;
    run.args = args;
    run.workFolder = folder;
    run.timeoutMs = timeoutMs;
    return run;
}

platform::ProgramRun sh(const QString& script, const QString& folder, quint32 timeoutMs = 10000)
{
    // The script travels as a single argument after -c. Anything a test appends to args later
    // becomes $0, $1 and so on inside the script.
    return programRun(QStringLiteral("sh"), {QStringLiteral("-c"), script}, folder, timeoutMs);
}

TEST_F(ProcessTest, ExitCodes)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    // 255 is the largest status a POSIX exit can report, so the list covers both ends of the
    // range; 0 alone counts as success.
    for (int code : {0, 1, 7, 255}) {
        const auto r = platform::runProgram(sh(QStringLiteral("exit %1").arg(code), work()));
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_FALSE(r->timedOut);
        EXPECT_EQ(r->exitCode, code);
        EXPECT_EQ(r->succeeded(), code == 0);
    }
}

TEST_F(ProcessTest, ProgramThatCannotStartIsAFailureNamingIt)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    // The bare name has to be searched for, while the one with slashes names a single place. Both
    // ways must end in an error that holds the name as it was given.
    for (const QString& program : {QStringLiteral("no-such-program-anywhere"), QStringLiteral("/no/such/program")}) {
        const auto r = platform::runProgram(programRun(program, {QStringLiteral("--flag")}, work(), 1000));
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().contains(program)) << r.error().toStdString();
    }
    EXPECT_FALSE(platform::runProgram(programRun(QString(), {}, work(), 1000)));
    // A missing input file starts nothing.
    platform::ProgramRun run = programRun(QStringLiteral("cat"), {}, work());
    // cat without this file would simply start, so the failure expected below comes from the input
    // file and not from the program.
    run.stdinFile = work() + QStringLiteral("/missing.txt");
    EXPECT_FALSE(platform::runProgram(run));
}

TEST_F(ProcessTest, ArgumentsReachTheProgramAsTheyAre)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    const QString dir = work();
    // Every argument is one word for the program, whatever it holds; nothing
    // in it is run.
    const QStringList args{QStringLiteral("two words"), QStringLiteral("it's"), QStringLiteral("-n"),
                           QStringLiteral("a b$(touch pwned)`x`;&|<>\"*"), QString()};
    // The quoted "$@" keeps every argument one word, and the brackets make an empty one visible as
    // []. printf is used because echo could take "-n" for an option.
    platform::ProgramRun run =
        sh(QStringLiteral("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt"), dir);
    // The first word after the script becomes $0, which "$@" leaves out. Without this extra "sh",
    // "two words" would be missing from args.txt.
    run.args << QStringLiteral("sh") << args;
    const auto r = platform::runProgram(run);
    ASSERT_TRUE(r && r->succeeded());
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/args.txt")),
              QByteArray("[two words]\n[it's]\n[-n]\n[a b$(touch pwned)`x`;&|<>\"*]\n[]\n"));
    // The script runs in dir, so a touch started by the shell would have left its file here.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
}

TEST_F(ProcessTest, TimeOutKillsTheProcessAndItsChildren)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    const QString pidFile = work() + QStringLiteral("/pids");
    // The shell starts a long sleep in the background and waits for it. The
    // case needs both processes up when the limit strikes: a loaded machine
    // may not have started the child within a short limit, so a run that
    // ended before the shell wrote both ids is tried again with a longer
    // one (every limit lies far below the 60 s sleep, so each run times out).
    QList<QByteArray> pids;
    for (quint32 limitMs : {300u, 3000u, 30000u}) {
        // Ids left by an earlier round would pass the size check below although this round's shell
        // wrote none.
        QFile::remove(pidFile);
        // $$ is the shell and $! its background sleep. The ids go to a .part file that is then
        // renamed, so the final name never shows a half-written line even if the limit strikes in
        // between. The closing wait keeps the shell running until the limit.
        const auto r = platform::runProgram(
            sh(QStringLiteral("sleep 60 & echo $$ $! > '%1.part' && mv '%1.part' '%1'; wait").arg(pidFile), work(),
               limitMs));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->timedOut);
        // 258 lies above 255, so no status a POSIX program exits with can be mistaken for a
        // time-out.
        EXPECT_EQ(r->exitCode, 258);
        EXPECT_FALSE(r->succeeded());
        // Empty text splits into one empty piece, not into none, so a size of 2 means that both
        // ids were written.
        pids = readTestFile(pidFile).trimmed().split(' ');
        if (pids.size() == 2)
            break;
    }
    // This has to be an ASSERT, since the lines below index pids[0] and pids[1].
    ASSERT_EQ(pids.size(), 2) << "the shell never started its child";
    // The kill is sent to the whole group; the wait only stops a hung run.
    for (int i = 0; i < 1500 && (processAlive(pids[0].toLongLong()) || processAlive(pids[1].toLongLong())); ++i)
        QThread::msleep(20);
    // The loop above gives up after 1500 waits of 20 ms, about 30 s. Asking again here tells a
    // kill that worked from a wait that ran out, and names the process that is left.
    EXPECT_FALSE(processAlive(pids[0].toLongLong())) << "the shell survived";
    EXPECT_FALSE(processAlive(pids[1].toLongLong())) << "the shell's child survived";

    // The same limit without a shell between: the program started directly is the one that must be
    // stopped, 200 ms into a 60 s sleep.
    const auto sleeper = platform::runProgram(programRun(QStringLiteral("sleep"), {QStringLiteral("60")}, work(), 200));
    ASSERT_TRUE(sleeper);
    EXPECT_TRUE(sleeper->timedOut);
    EXPECT_EQ(sleeper->exitCode, 258);
}

TEST_F(ProcessTest, WorkingFolder)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    const QString dir = work();
    const auto r = platform::runProgram(sh(QStringLiteral("pwd > here.txt"), dir));
    ASSERT_TRUE(r && r->succeeded());
    // pwd ends its line with a newline and writes raw file name bytes, hence the trimming and
    // encodeName.
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/here.txt")).trimmed(), QFile::encodeName(dir));
}

TEST_F(ProcessTest, StandardInputAndOutputFiles)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    const QString dir = work();
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/in.txt"), "theme\n"));
    // The old text has 33 bytes and the new one 6, so a file overwritten without being cut would
    // show a leftover tail.
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/out.txt"), "an older and much longer content\n"));
    platform::ProgramRun run = programRun(QStringLiteral("tr"), {QStringLiteral("a-z"), QStringLiteral("A-Z")}, dir);
    run.stdinFile = dir + QStringLiteral("/in.txt");
    run.stdoutFile = dir + QStringLiteral("/out.txt");
    const auto r = platform::runProgram(run);
    ASSERT_TRUE(r) << r.error().toStdString();
    EXPECT_TRUE(r->succeeded());
    // Output sent to a file is not collected in the result as well.
    EXPECT_TRUE(r->out.isEmpty());
    // The output file is replaced from its start, not appended to.
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/out.txt")), QByteArray("THEME\n"));
}

TEST_F(ProcessTest, ErrorOutputIsBoundedToItsEnd)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    // Each noise line is 41 characters and a newline, so 3000 of them make 126000 bytes, nearly
    // twice the 65536 allowed. The beginning has to be dropped for LAST-LINE to survive.
    platform::ProgramRun run =
        sh(QStringLiteral("i=0; while [ $i -lt 3000 ]; do echo 'noise noise noise noise noise noise noise' >&2; "
                          "i=$((i+1)); done; echo LAST-LINE >&2; exit 4"),
           work());
    run.maxOutput = 64 * 1024;
    const auto r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->exitCode, 4);
    EXPECT_LE(r->err.size(), 64 * 1024);
    EXPECT_TRUE(r->err.trimmed().endsWith("LAST-LINE"));
}

TEST_F(ProcessTest, FeedsStandardInputAndBoundsOutput)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    platform::ProgramRun run = programRun(QStringLiteral("cat"), {}, work());
    // cat ends when its input does, so finishing before the limit shows that the input is closed
    // once this data is written.
    run.stdinData = "line one\nline two\n";
    auto r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->exitCode, 0);
    EXPECT_EQ(r->out, QByteArray("line one\nline two\n"));

    // A program reading its input to the end is not left waiting for more.
    run = sh(QStringLiteral("read a; read b; read c; echo \"[$a|$b|$c]\""), work());
    // One line for three reads: the second and third meet the end of the input and leave b and c
    // empty. With the input held open they would block until the time-out.
    run.stdinData = "x\n";
    r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->out, QByteArray("[x||]\n"));

    // 100000 bytes go to an output bounded at 1000. The exit code 5 shows that the script still
    // runs to its end, and the complete "bad" line that a full standard output takes nothing from
    // the error output.
    run = sh(QStringLiteral("head -c 100000 /dev/zero; echo bad >&2; exit 5"), work());
    run.maxOutput = 1000;
    r = platform::runProgram(run);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->exitCode, 5);
    EXPECT_EQ(r->out.size(), 1000);
    EXPECT_EQ(r->err, QByteArray("bad\n"));
}

TEST_F(ProcessTest, HasNoTerminalToAskOn)
{
    if (!posixTools())
        GTEST_SKIP() << "no POSIX tools (sh) here; portable_process_test covers this system";
    // A program that would ask a person on the terminal finds none.
    const auto r = platform::runProgram(sh(QStringLiteral("exec 3</dev/tty && echo tty"), work()));
    ASSERT_TRUE(r);
    // Without a controlling terminal opening /dev/tty fails, so the shell does not reach the echo
    // and ends with a non-zero code.
    EXPECT_NE(r->exitCode, 0);
    EXPECT_FALSE(r->out.contains("tty"));
}

TEST_F(ProcessTest, ShellDeleteForms)
{
    const QString base = work();
    // Refills the folder between the cases, as each of them deletes something. d may be gone by
    // then, so this relies on writeTestFile making the folders. The hidden file and the nested one
    // are what a shallow delete would miss.
    auto fill = [&](const QString& dir) {
        writeTestFile(dir + QStringLiteral("/a.txt"), "a");
        writeTestFile(dir + QStringLiteral("/.hidden"), "h");
        writeTestFile(dir + QStringLiteral("/sub/deep/b.txt"), "b");
    };
    const QString d = base + QStringLiteral("/d");

    fill(d);
    EXPECT_TRUE(deletePath(d + QStringLiteral("/*")));
    EXPECT_TRUE(QFileInfo(d).isDir());
    EXPECT_TRUE(QDir(d).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    fill(d);
    EXPECT_TRUE(deletePath(d + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(d));

    fill(d);
    EXPECT_TRUE(deletePath(d));
    EXPECT_FALSE(QFileInfo::exists(d));

    fill(d);
    EXPECT_TRUE(deletePath(d + QStringLiteral("/A.TXT"))); // letter case ignored
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("/.hidden")));
    // a.txt is gone and b.txt lies two folders deeper, so no name directly in d matches any more,
    // and the call still reports success. A pattern below a missing folder, checked next, reports
    // failure.
    EXPECT_TRUE(deletePath(d + QStringLiteral("/*.TXT")));

    EXPECT_FALSE(deletePath(base + QStringLiteral("/missing")));
    EXPECT_FALSE(deletePath(base + QStringLiteral("/missing/*")));
    EXPECT_FALSE(deletePath(QString()));
}

TEST_F(ProcessTest, ShellDeleteRemovesLinksWithoutFollowingThem)
{
    const QString base = work();
    const QString outside = base + QStringLiteral("/outside");
    // This file lies beside d and can be reached from it through the link alone, so its survival
    // shows that the delete took the link and not its target.
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/keep.txt"), "keep"));
    const QString d = base + QStringLiteral("/d");
    QDir().mkpath(d);
    if (!makeSymbolicLink(outside, d + QStringLiteral("/link")))
        GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_TRUE(deletePath(d));
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_EQ(readTestFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

TEST_F(ProcessTest, TemporaryNames)
{
    const QString kept = makeTempFileName(QStringLiteral("kst"), true);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_EQ(QFileInfo(kept).absolutePath(), kit.tempPath());
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QStringLiteral("kst")));

    // With false the caller gets a name and no file, so nothing on disk reserves it. The second
    // call must still give a different one.
    const QString loose = makeTempFileName(QString(), false);
    ASSERT_FALSE(loose.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(loose));
    EXPECT_NE(loose, makeTempFileName(QString(), false));
}

TEST_F(ProcessTest, SpecialFoldersAndPrograms)
{
    // The expected paths below hold only where the data folder lies under the kit's root, so other
    // systems leave here.
    if (platform::userDataFolder() != kit.root() + QStringLiteral("/data"))
        GTEST_SKIP() << "this system's data folder follows no environment variable";
    EXPECT_EQ(specialFolderPath(26), kit.root() + QStringLiteral("/data"));
    EXPECT_EQ(specialFolderPath(20), QStringLiteral("/usr/share/fonts"));
    // A number without a folder gives an empty string, not some default path.
    EXPECT_EQ(specialFolderPath(5), QString());
    // cpio has to be installed for this test: its absence is a failure here, not a skip.
    EXPECT_FALSE(platform::findProgram(QStringLiteral("cpio")).isEmpty());
    EXPECT_TRUE(platform::findProgram(QStringLiteral("no-such-program-anywhere")).isEmpty());
}

} // namespace
