/*
 * Gives each test a private kit folder and points the process environment at it. The sample kit is
 * generated once per process by an outside program; each KitFolder that wants it gets a copy below
 * its own data path. The environment belongs to the whole process, so KitFolder objects that
 * overlap must end in reverse order of their making.
 */
#include "kit.h"
#include "SystemFeatures.h"

#include "core/platform/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString swapEnv(const char* name, const QString& value)
{
    const QString old = environmentText(name);
    setEnvironmentText(name, value);
    return old;
}

void restoreEnv(const char* name, const QString& value)
{
    setEnvironmentText(name, value);
}

} // namespace

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else {
            // QFile::copy does not overwrite, so an older file has to go first.
            QFile::remove(dst);
            if (!QFile::copy(src, dst))
                return false;
            // A copy takes over the permissions of its source; these make it writable for the
            // tests even when the source is read-only.
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return true;
}

// Gives the exit code, or -1 when the program could not be run or timed out; out is then left
// untouched.
int toolSucceeds(const QString& program, const QStringList& args, const QString& workDir, QByteArray* out)
{
    platform::ProgramRun run;
    run.program = program;
    run.args = args;
    run.workFolder = workDir;
    run.timeoutMs = 300000;
    run.maxOutput = 256 << 20;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    if (!r || r->timedOut)
        return -1;
    if (out)
        *out = r->out;
    return r->exitCode;
}

QString sampleKitTemplate()
{
    static QTemporaryDir dir;
    static bool made = false;
    static bool ok = false;
    if (!made) {
        // Set before the run, so a failed generator is not started again; each later call still
        // reports the failure.
        made = true;
        const QString kit = dir.path() + QStringLiteral("/Kestovan");
        ok = toolSucceeds(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {kit}) == 0;
    }
    if (!ok)
        ADD_FAILURE() << "kestovan-sample-kit failed";
    return dir.path() + QStringLiteral("/Kestovan");
}

// Kits and temporary folders lie below a name as Chinese users give them
// (Chinese characters and a space), so every test meets such paths.
KitFolder::KitFolder(bool withKit)
    : m_dir(QDir::tempPath() + QStringLiteral("/测试 工具包-XXXXXX"))
{
    QDir().mkpath(dataPath());
    QDir().mkpath(root() + QStringLiteral("/config"));
    QDir().mkpath(tempPath());
    // Must stay ahead of the TMPDIR change below. The first call creates the shared template in
    // the current temporary folder; made later, it would lie inside this kit and vanish with it.
    if (withKit)
        copyTree(sampleKitTemplate(), dataPath());
    // With "/Kestovan/" added, this is the folder dataPath() names, where the kit was just copied.
    m_oldData = swapEnv("XDG_DATA_HOME", root() + QStringLiteral("/data"));
    m_oldConfig = swapEnv("XDG_CONFIG_HOME", root() + QStringLiteral("/config"));
    m_oldTmp = swapEnv("TMPDIR", tempPath());
    // Windows takes its temporary folder from TMP (then TEMP).
    m_oldTmpWin = swapEnv("TMP", QDir::toNativeSeparators(tempPath()));
    m_oldTempWin = swapEnv("TEMP", QDir::toNativeSeparators(tempPath()));
}

KitFolder::~KitFolder()
{
    restoreEnv("XDG_DATA_HOME", m_oldData);
    restoreEnv("XDG_CONFIG_HOME", m_oldConfig);
    restoreEnv("TMPDIR", m_oldTmp);
    restoreEnv("TMP", m_oldTmpWin);
    restoreEnv("TEMP", m_oldTempWin);
    // Folders made read-only by a test must not stop the clean-up.
    QDirIterator it(root(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile(it.next()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString KitFolder::root() const { return m_dir.path(); }
// Ends in a slash, unlike root() and tempPath().
QString KitFolder::dataPath() const { return root() + QStringLiteral("/data/Kestovan/"); }
QString KitFolder::tempPath() const { return root() + QStringLiteral("/tmp"); }
