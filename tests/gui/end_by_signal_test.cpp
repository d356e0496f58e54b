// The real program ended by a signal, as logout, shutdown or Ctrl+C end it:
// SIGTERM, SIGINT and SIGHUP end it as closing the window does, with exit
// code 0 and its private temporary folders removed, also while a message box
// waits for an answer. (A signal during a save: kill_during_save_test.)
#include "archives.h"
#include "kit.h"
#include "reliability.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList entriesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    return out;
}

QStringList programEnv(const KitFolder& kit)
{
    // A desktop session names its runtime folder; without one Qt would make
    // one in the temporary folder, which is not the editor's to remove.
    const QString runtime = kit.root() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {QStringLiteral("XDG_RUNTIME_DIR=") + runtime,QStringLiteral("XDG_DATA_HOME=") + kit.root() + QStringLiteral("/data"),
            QStringLiteral("XDG_CONFIG_HOME=") + kit.root() + QStringLiteral("/config"),
            QStringLiteral("TMPDIR=") + kit.tempPath(), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
            QStringLiteral("QT_LOGGING_RULES=*.debug=false")};
}

// Waits until the program's temporary folder holds a file named name (the
// window has got that far), reading its output meanwhile.
bool waitForTemporaryFile(ChildProcess& app, const QString& tmp, const QString& name, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        for (const QString& e : entriesBelow(tmp)) {
            if (QFileInfo(e).fileName() == name)
                return true;
        }
        app.readFor(100);
    }
    return false;
}

struct SignalCase {
    int number;
    const char* name;
};

class EndBySignal : public ::testing::TestWithParam<SignalCase> {};

} // namespace

TEST_P(EndBySignal, ShownWindowEndsWithCodeZeroAndNoTemporaryFolderLeft)
{
    KitFolder kit;
    ChildProcess app;
    ASSERT_TRUE(app.start(QStringLiteral(KESTOVAN_APP_EXE), {}, programEnv(kit)));
    // Shown: the working background lies in the private temporary folder.
    ASSERT_TRUE(waitForTemporaryFile(app, kit.tempPath(), QStringLiteral("Back.jpg"), 120000))
        << app.output().constData();
    ASSERT_EQ(::kill(pid_t(app.pid()), GetParam().number), 0);
    EXPECT_EQ(app.wait(60000), 0) << app.output().constData();
    EXPECT_EQ(app.signal(), 0);
    EXPECT_EQ(entriesBelow(kit.tempPath()), QStringList());
    // The workspace stays, as after closing.
    EXPECT_TRUE(QFileInfo::exists(kit.file(QStringLiteral("Modify/back.jpg"))));
}

TEST_P(EndBySignal, WhileAMessageBoxWaitsForAnAnswer)
{
    // A theme that is refused: its message box waits until the signal.
    KitFolder kit;
    const QString src = kit.root() + QStringLiteral("/theme");
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/init"), "program"));
    const platform::Result<void> packed =
        makeCpioWithTool(src, {QStringLiteral("init")}, kit.file(QStringLiteral("MSG")), QStringLiteral("bin"));
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    QFile::remove(kit.file(QStringLiteral("MSG.ok")));
    QDir(kit.file(QStringLiteral("Default"))).removeRecursively();
    QDir(kit.file(QStringLiteral("Modify"))).removeRecursively();

    ChildProcess app;
    ASSERT_TRUE(app.start(QStringLiteral(KESTOVAN_APP_EXE), {}, programEnv(kit)));
    // The refusal removes the temporary folder before its message waits; the
    // theme was unpacked by then.
    for (int waited = 0; waited < 120000 && !QFileInfo::exists(kit.file(QStringLiteral("Default/list.txt")));
         waited += 100)
        app.readFor(100);
    app.readFor(1500);
    ASSERT_TRUE(QFileInfo::exists(kit.file(QStringLiteral("Default/list.txt")))) << app.output().constData();
    ASSERT_EQ(::kill(pid_t(app.pid()), GetParam().number), 0);
    EXPECT_EQ(app.wait(60000), 0) << app.output().constData();
    EXPECT_EQ(app.signal(), 0);
    EXPECT_EQ(entriesBelow(kit.tempPath()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EachEndSignal, EndBySignal,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });
