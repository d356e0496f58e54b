// Running programs, the shell, temporary names, deleting and the well-known
// folders, all against the real system.
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "workspace/uCommonFunction.h"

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
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

class ProcessTest : public ::testing::Test {
protected:
    KitFolder kit{false};
    QString work() const
    {
        const QString w = kit.root() + QStringLiteral("/work");
        QDir().mkpath(w);
        return w;
    }
};

TEST_F(ProcessTest, RunAndWaitReportsExitCodes)
{
    for (int code : {0, 1, 7, 255}) {
        quint32 exitCode = 12345;
        EXPECT_TRUE(RunAndWait(QStringLiteral("sh -c \"exit %1\"").arg(code), &exitCode, 0, QString(), 4294967295u));
        EXPECT_EQ(exitCode, quint32(code));
        EXPECT_EQ(RunAndCheck(QStringLiteral("sh -c \"exit %1\"").arg(code), 0, QString(), 4294967295u), code == 0);
    }
}

TEST_F(ProcessTest, RunAndWaitThatCannotStartLeavesTheExitCode)
{
    quint32 exitCode = 4242;
    EXPECT_FALSE(RunAndWait(QStringLiteral("no-such-program-anywhere --flag"), &exitCode, 0, QString(), 1000));
    EXPECT_EQ(exitCode, 4242u);
    EXPECT_FALSE(RunAndWait(QString(), &exitCode, 0, QString(), 1000));
    EXPECT_FALSE(RunAndCheck(QStringLiteral("no-such-program-anywhere"), 0, QString(), 1000));
}

TEST_F(ProcessTest, CommandLineQuotingFollowsDoubleQuotes)
{
    const QString dir = work();
    quint32 exitCode = 1;
    // "two words" stays one argument: $0 of the script, with one more after it.
    ASSERT_TRUE(RunAndWait(QStringLiteral("sh -c \"echo $#:$0 > args.txt\" \"two words\" plain"), &exitCode, 0, dir,
                           10000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/args.txt")), QByteArray("1:two words\n"));
}

TEST_F(ProcessTest, TimeOutKillsTheProcessAndItsChildren)
{
    const QString pidFile = work() + QStringLiteral("/pids");
    // The shell starts a long sleep in the background and waits for it.
    const QString cmd = QStringLiteral("sh -c \"sleep 60 & echo $$ $! > %1; wait\"").arg(pidFile);
    quint32 exitCode = 0;
    EXPECT_FALSE(RunAndWait(cmd, &exitCode, 0, QString(), 300));
    EXPECT_EQ(exitCode, 258u);
    const QList<QByteArray> pids = ReadTestFile(pidFile).trimmed().split(' ');
    ASSERT_EQ(pids.size(), 2);
    // The kill is sent to the whole group; give the system a moment to deliver it.
    for (int i = 0; i < 100 && (processAlive(pids[0].toLongLong()) || processAlive(pids[1].toLongLong())); ++i)
        QThread::msleep(20);
    EXPECT_FALSE(processAlive(pids[0].toLongLong())) << "the shell survived";
    EXPECT_FALSE(processAlive(pids[1].toLongLong())) << "the shell's child survived";

    EXPECT_FALSE(RunAndCheck(QStringLiteral("sleep 60"), 0, QString(), 200));
}

TEST_F(ProcessTest, TimeoutZeroDoesNotWait)
{
    const QString marker = work() + QStringLiteral("/late");
    quint32 exitCode = 99;
    // The program fails later, after writing its marker; the call has long returned.
    EXPECT_TRUE(RunAndWait(QStringLiteral("sh -c \"sleep 1; touch %1; exit 3\"").arg(marker), &exitCode, 0,
                           QString(), 0));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(QFileInfo::exists(marker));
    for (int i = 0; i < 500 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker)) << "the detached program did not run";
}

TEST_F(ProcessTest, WorkingFolderRule)
{
    const QString dir = work();
    quint32 exitCode = 1;
    ASSERT_TRUE(RunAndWait(QStringLiteral("sh -c \"pwd > here.txt\""), &exitCode, 0, dir, 10000));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/here.txt")).trimmed(), QFile::encodeName(dir));

    // A missing working folder and a command line that is the path of a
    // program: the program's own folder.
    const QString progDir = kit.root() + QStringLiteral("/bin");
    const QString prog = progDir + QStringLiteral("/where.sh");
    ASSERT_TRUE(WriteTestFile(prog, "#!/bin/sh\npwd > where.txt\n"));
    QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(RunAndWait(prog, &exitCode, 0, kit.root() + QStringLiteral("/missing"), 10000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadTestFile(progDir + QStringLiteral("/where.txt")).trimmed(), QFile::encodeName(progDir));
}

TEST_F(ProcessTest, ShellCommandKeepsRedirectionsAndChaining)
{
    const QString dir = work();
    ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("/in.txt"), "theme\n"));
    ShellOutcome outcome;
    EXPECT_TRUE(RunShellCommand(QStringLiteral("tr a-z A-Z <in.txt >out.txt && cp out.txt second.txt"), 0, dir,
                                &outcome));
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/out.txt")), QByteArray("THEME\n"));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/second.txt")), QByteArray("THEME\n"));

    // The second command runs only after the first succeeded.
    EXPECT_FALSE(RunShellCommand(QStringLiteral("tr a-z A-Z <missing.txt >out2.txt && touch ran.txt"), 0, dir,
                                 &outcome));
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/ran.txt")));
    EXPECT_TRUE(outcome.errorOutput.contains("missing.txt")) << outcome.errorOutput.constData();
}

TEST_F(ProcessTest, ShellErrorOutputIsBoundedToItsEnd)
{
    ShellOutcome outcome;
    EXPECT_FALSE(RunShellCommand(
        QStringLiteral("i=0; while [ $i -lt 3000 ]; do echo 'noise noise noise noise noise noise noise' >&2; "
                       "i=$((i+1)); done; echo LAST-LINE >&2; exit 4"),
        0, work(), &outcome));
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_LE(outcome.errorOutput.size(), 64 * 1024);
    EXPECT_TRUE(outcome.errorOutput.trimmed().endsWith("LAST-LINE"));
}

TEST_F(ProcessTest, ShellCommandTimeOut)
{
    ShellOutcome outcome;
    EXPECT_FALSE(RunShellCommand(QStringLiteral("sleep 60"), 0, work(), &outcome, 200));
    EXPECT_TRUE(outcome.timedOut);
}

TEST_F(ProcessTest, RunProgramFeedsStandardInputAndBoundsOutput)
{
    ProgramOutcome r = RunProgram(QStringLiteral("cat"), {}, work(), "line one\nline two\n", 10000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("line one\nline two\n"));

    // A program reading its input to the end is not left waiting for more.
    r = RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("read a; read b; read c; echo \"[$a|$b|$c]\"")},
                   work(), "x\n", 10000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, QByteArray("[x||]\n"));

    r = RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 100000 /dev/zero; echo bad >&2; exit 5")},
                   work(), {}, 10000, 1000);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.out.size(), 1000);
    EXPECT_EQ(r.err, QByteArray("bad\n"));

    r = RunProgram(QStringLiteral("sleep"), {QStringLiteral("60")}, work(), {}, 200);
    EXPECT_TRUE(r.timedOut);

    r = RunProgram(QStringLiteral("no-such-program-anywhere"), {}, work(), {}, 1000);
    EXPECT_FALSE(r.started);
}

TEST_F(ProcessTest, RunProgramHasNoTerminalToAskOn)
{
    // A program that would ask a person on the terminal finds none.
    const ProgramOutcome r = RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3</dev/tty && echo tty")},
                                        work(), {}, 10000);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.out.contains("tty"));
}

TEST_F(ProcessTest, ShellQuoteSurvivesTheShell)
{
    struct Case {
        QString name;
        QString quoted;
    };
    const QList<Case> cases{
        {QStringLiteral("plain.txt"), QStringLiteral("'plain.txt'")},
        {QStringLiteral("it's"), QStringLiteral("'it'\\''s'")},
        {QStringLiteral("-n"), QStringLiteral("'./-n'")},
        {QStringLiteral("a b$(touch pwned)`x`;&|<>\"*"), QStringLiteral("'a b$(touch pwned)`x`;&|<>\"*'")},
    };
    const QString dir = work();
    for (const Case& c : cases) {
        EXPECT_EQ(ShellQuote(c.name), c.quoted);
        ASSERT_TRUE(WriteTestFile(dir + QLatin1Char('/') + c.name, c.name.toUtf8()));
        ASSERT_TRUE(RunShellCommand(QStringLiteral("cat ") + ShellQuote(c.name) + QStringLiteral(" >copy.txt"), 0, dir))
            << qPrintable(c.name);
        EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/copy.txt")), c.name.toUtf8());
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
}

TEST_F(ProcessTest, ShellDeleteForms)
{
    const QString base = work();
    auto fill = [&](const QString& dir) {
        WriteTestFile(dir + QStringLiteral("/a.txt"), "a");
        WriteTestFile(dir + QStringLiteral("/.hidden"), "h");
        WriteTestFile(dir + QStringLiteral("/sub/deep/b.txt"), "b");
    };
    const QString d = base + QStringLiteral("/d");

    fill(d);
    EXPECT_TRUE(ShellDelete(d + QStringLiteral("/*")));
    EXPECT_TRUE(QFileInfo(d).isDir());
    EXPECT_TRUE(QDir(d).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    fill(d);
    EXPECT_TRUE(ShellDelete(d + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(d));

    fill(d);
    EXPECT_TRUE(ShellDelete(d));
    EXPECT_FALSE(QFileInfo::exists(d));

    fill(d);
    EXPECT_TRUE(ShellDelete(d + QStringLiteral("/A.TXT"))); // letter case ignored
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("/.hidden")));
    EXPECT_TRUE(ShellDelete(d + QStringLiteral("/*.TXT")));

    EXPECT_FALSE(ShellDelete(base + QStringLiteral("/missing")));
    EXPECT_FALSE(ShellDelete(base + QStringLiteral("/missing/*")));
    EXPECT_FALSE(ShellDelete(QString()));
}

TEST_F(ProcessTest, ShellDeleteRemovesLinksWithoutFollowingThem)
{
    const QString base = work();
    const QString outside = base + QStringLiteral("/outside");
    ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("/keep.txt"), "keep"));
    const QString d = base + QStringLiteral("/d");
    QDir().mkpath(d);
    ASSERT_TRUE(QFile::link(outside, d + QStringLiteral("/link")));
    EXPECT_TRUE(ShellDelete(d));
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_EQ(ReadTestFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

TEST_F(ProcessTest, TemporaryNames)
{
    const QString kept = MakeTempFileName(QStringLiteral("kst"), true);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_EQ(QFileInfo(kept).absolutePath(), kit.tempPath());
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QStringLiteral("kst")));

    const QString loose = MakeTempFileName(QString(), false);
    ASSERT_FALSE(loose.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(loose));
    EXPECT_NE(loose, MakeTempFileName(QString(), false));
}

TEST_F(ProcessTest, SpecialFoldersAndPrograms)
{
    EXPECT_EQ(GetSpecialFolderPath(26), kit.root() + QStringLiteral("/data"));
    EXPECT_EQ(GetSpecialFolderPath(20), QStringLiteral("/usr/share/fonts"));
    EXPECT_EQ(GetSpecialFolderPath(5), QString());
    EXPECT_FALSE(FindProgram(QStringLiteral("cpio")).isEmpty());
    EXPECT_TRUE(FindProgram(QStringLiteral("no-such-program-anywhere")).isEmpty());
}

} // namespace
