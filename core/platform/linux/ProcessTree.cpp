/*
 * Starts child processes so that they can be ended as a group, and answers questions about
 * processes and programs. prepare has to run before the process starts and started afterwards,
 * since killAll relies on the group made by the first and the id stored by the second.
 */
#include "core/platform/ProcessTree.h"

#include "core/platform/Process.h"

#include <QFile>
#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

struct ProcessTree::Data {
    qint64 pid = 0;
};

ProcessTree::ProcessTree()
    : d(std::make_unique<Data>())
{
}

ProcessTree::~ProcessTree() = default;

void ProcessTree::prepare(QProcess* process)
{
    // A session of its own: no controlling terminal, and its process group id
    // is its own id.
    process->setChildProcessModifier([] { ::setsid(); });
}

void ProcessTree::started(QProcess* process)
{
    d->pid = process->processId();
}

void ProcessTree::killAll()
{
    // The negative id addresses the whole group. An id of 0 must not get through, as kill would
    // then hit this program's own group.
    if (d->pid > 0)
        ::kill(-pid_t(d->pid), SIGKILL);
}

void endWithThisProcess(QProcess* process)
{
    // A QProcess holds one modifier, so this replaces the one set by prepare.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool processRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name may itself contain ")", so the last one counts: in "7 (a) b) S" it is at 7
    // and the state at 9.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

QString missingProgramText(const QString& program, const QString& debianPackage)
{
    return QCoreApplication::translate("Process", "%1（Debian 软件包 %2）").arg(program, debianPackage);
}

QString pathForProgram(const QString& path)
{
    return path;
}

} // namespace platform
