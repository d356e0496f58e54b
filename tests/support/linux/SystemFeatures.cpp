#include "SystemFeatures.h"

#include "core/platform/Process.h"

#include <QFile>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

void SetEnvironmentText(const char* name, const QString& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

QString EnvironmentText(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? QFile::decodeName(qgetenv(name)) : QString();
}

bool MakeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool MakeSymbolicLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool MakeHostFolderLink(const QString& target, const QString& link)
{
    return MakeSymbolicLink(target, link);
}

bool RemoveHostLink(const QString& link)
{
    return ::unlink(QFile::encodeName(link).constData()) == 0;
}

bool KeepsPermissionBits()
{
    return true;
}

bool SetModeBits(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool PermissionsDoNotApply()
{
    return ::geteuid() == 0;
}

bool SetImmutable(const QString& path, bool immutable)
{
    platform::ProgramRun run;
    run.program = QStringLiteral("chattr");
    run.args = {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path};
    run.timeoutMs = 30000;
    const platform::Result<platform::ProgramOutcome> r = platform::RunProgram(run);
    return r && r->succeeded();
}

bool BindFolderOnItself(const QString& folder, bool bind)
{
    const QByteArray path = QFile::encodeName(folder);
    return bind ? ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
                : ::umount2(path.constData(), MNT_DETACH) == 0;
}

long PeakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
