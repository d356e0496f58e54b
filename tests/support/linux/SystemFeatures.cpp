/*
 * Wraps the Linux calls the tests use to set up links, pipes, permissions, mounts and environment
 * variables. Apart from the environment pair, the yes-or-no answers and the memory reading, each
 * function returns true when the system accepted the change and drops the error code.
 */
#include "SystemFeatures.h"

#include "core/platform/Process.h"

#include <QFile>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

void setEnvironmentText(const char* name, const QString& value)
{
    // Null and empty differ: a null string removes the variable, an empty one sets it to nothing.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

QString environmentText(const char* name)
{
    // An unset variable gives a null string, which setEnvironmentText turns back into an unset
    // one, so a saved value can be restored.
    return qEnvironmentVariableIsSet(name) ? QFile::decodeName(qgetenv(name)) : QString();
}

bool makeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSymbolicLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makeHostFolderLink(const QString& target, const QString& link)
{
    return makeSymbolicLink(target, link);
}

bool removeHostLink(const QString& link)
{
    // Removes the link itself; its target stays.
    return ::unlink(QFile::encodeName(link).constData()) == 0;
}

bool keepsPermissionBits()
{
    return true;
}

bool setModeBits(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool permissionsDoNotApply()
{
    // The superuser passes permission checks whatever the mode bits say.
    return ::geteuid() == 0;
}

// While the flag is set, even the superuser cannot change, rename or delete the file, so it has to
// be cleared before the folder is cleaned up.
bool setImmutable(const QString& path, bool immutable)
{
    platform::ProgramRun run;
    run.program = QStringLiteral("chattr");
    run.args = {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path};
    run.timeoutMs = 30000;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    return r && r->succeeded();
}

bool bindFolderOnItself(const QString& folder, bool bind)
{
    const QByteArray path = QFile::encodeName(folder);
    // The bind makes the folder a mount point of its own, so a rename across its edge fails with
    // EXDEV although the disk is the same. MNT_DETACH takes it off even while in use.
    return bind ? ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
                : ::umount2(path.constData(), MNT_DETACH) == 0;
}

long peakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line "VmHWM:   5120 kB" gives 5120. This is the highest value since the process began,
        // so it never falls.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
