#include "core/platform/ProcessTree.h"

#include "core/platform/Process.h"

#include <QDir>
#include <QCoreApplication>
#include <QProcess>

#include <string>

#include <windows.h>
#include <tlhelp32.h>

namespace platform {

namespace {

// Lets the threads of a process created suspended run.
void resumeThreads(DWORD pid)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid)
            continue;
        if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            ResumeThread(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
}

HANDLE newKillOnCloseJob()
{
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// Puts a process started suspended into the job, then lets it run: every
// process it starts belongs to the job too.
void joinAndResume(HANDLE job, QProcess* process)
{
    const qint64 pid = process->processId();
    if (pid <= 0)
        return;
    if (job) {
        if (const HANDLE h = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(pid))) {
            AssignProcessToJobObject(job, h);
            CloseHandle(h);
        }
    }
    resumeThreads(DWORD(pid));
}

void startSuspended(QProcess* process)
{
    process->setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        // No console window for a console program (the program door runs
        // 7-Zip and the like, never anything that asks a person).
        args->flags |= CREATE_SUSPENDED | CREATE_NO_WINDOW;
    });
}

} // namespace

struct ProcessTree::Data {
    HANDLE job = nullptr;
};

ProcessTree::ProcessTree()
    : d(std::make_unique<Data>())
{
}

ProcessTree::~ProcessTree()
{
    // Closing the last handle ends whatever is left of the tree.
    if (d->job)
        CloseHandle(d->job);
}

void ProcessTree::prepare(QProcess* process)
{
    d->job = newKillOnCloseJob();
    startSuspended(process);
}

void ProcessTree::started(QProcess* process)
{
    joinAndResume(d->job, process);
}

void ProcessTree::killAll()
{
    if (d->job)
        TerminateJobObject(d->job, UINT(kTimedOutExitCode));
}

void endWithThisProcess(QProcess* process)
{
    // One job for the whole run; its handle is closed by the system when this
    // program ends, which ends every process in it.
    static const HANDLE job = newKillOnCloseJob();
    startSuspended(process);
    QObject::connect(process, &QProcess::started, process, [process] { joinAndResume(job, process); },
                     Qt::DirectConnection);
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    const HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return false;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

QString missingProgramText(const QString& program, const QString& debianPackage)
{
    Q_UNUSED(debianPackage);
    return QCoreApplication::translate("Process", "%1（随本程序一起安装；请重新安装本程序）").arg(program);
}

QString pathForProgram(const QString& path)
{
    bool ascii = true;
    for (const QChar c : path)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return path;
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring shortPath(size, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), shortPath.data(), size);
    if (got == 0 || got >= size)
        return path;
    shortPath.resize(got);
    return QString::fromStdWString(shortPath);
}

} // namespace platform
