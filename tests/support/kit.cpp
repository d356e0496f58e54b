#include "kit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray swapEnv(const char* name, const QByteArray& value)
{
    const QByteArray old = qgetenv(name);
    qputenv(name, value);
    return old;
}

void restoreEnv(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

bool CopyTree(const QString& from, const QString& to)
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
            QFile::remove(dst);
            if (!QFile::copy(src, dst))
                return false;
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return true;
}

int RunTool(const QString& program, const QStringList& args, const QString& workDir, QByteArray* out)
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString SampleKitTemplate()
{
    static QTemporaryDir dir;
    static bool made = false;
    static bool ok = false;
    if (!made) {
        made = true;
        const QString kit = dir.path() + QStringLiteral("/Kestovan");
        ok = RunTool(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {kit}) == 0;
    }
    if (!ok)
        ADD_FAILURE() << "kestovan-sample-kit failed";
    return dir.path() + QStringLiteral("/Kestovan");
}

KitFolder::KitFolder(bool withKit)
{
    QDir().mkpath(dataPath());
    QDir().mkpath(root() + QStringLiteral("/config"));
    QDir().mkpath(tempPath());
    if (withKit)
        CopyTree(SampleKitTemplate(), dataPath());
    m_oldData = swapEnv("XDG_DATA_HOME", QFile::encodeName(root() + QStringLiteral("/data")));
    m_oldConfig = swapEnv("XDG_CONFIG_HOME", QFile::encodeName(root() + QStringLiteral("/config")));
    m_oldTmp = swapEnv("TMPDIR", QFile::encodeName(tempPath()));
}

KitFolder::~KitFolder()
{
    restoreEnv("XDG_DATA_HOME", m_oldData);
    restoreEnv("XDG_CONFIG_HOME", m_oldConfig);
    restoreEnv("TMPDIR", m_oldTmp);
    // Folders made read-only by a test must not stop the clean-up.
    QDirIterator it(root(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile(it.next()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString KitFolder::root() const { return m_dir.path(); }
QString KitFolder::dataPath() const { return root() + QStringLiteral("/data/Kestovan/"); }
QString KitFolder::tempPath() const { return root() + QStringLiteral("/tmp"); }
