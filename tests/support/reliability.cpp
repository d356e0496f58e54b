/*
 * Runs child processes that a test can watch, time out and kill, and offers helpers that look into
 * /proc and unpack cpio archives. ChildProcess sends the child's output and error text into one
 * pipe; drain() collects it and reap() records how the child ended. The waiting methods alternate
 * these two, so the child does not block on a full pipe while the test waits. Once reap() has set
 * m_done, the process id is not signalled again.
 */
#include "reliability.h"

#include "kit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

std::vector<QByteArray> environmentWith(const QStringList& env)
{
    std::vector<QByteArray> store;
    // Copies this process's variables first, then adds the entries of env, each in the form
    // NAME=value.
    for (char** e = environ; *e; ++e)
        store.emplace_back(*e);
    for (const QString& e : env)
        store.push_back(e.toLocal8Bit());
    return store;
}

long elapsedMs(const struct timespec& since)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

} // namespace

ChildProcess::~ChildProcess()
{
    // A child still running is killed and reaped here, so neither it nor a zombie outlives the
    // object.
    if (m_pid > 0 && !m_done)
        kill();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ChildProcess::start(const QString& program, const QStringList& args, const QStringList& env)
{
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // argv and envp point into argStore and envStore, so the stores must not grow once the
    // pointers are taken and must live until the spawn returns.
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore = environmentWith(env);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copies made below as descriptors 1
    // and 2 lack the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program has to be a path to the file.
    const int rc = ::posix_spawn(&pid, argStore[0].constData(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    // The parent's write end is closed by now; while it stayed open, reading could never reach end
    // of file.
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    m_fd = fds[0];
    m_pid = pid;
    return true;
}

void ChildProcess::drain(int pollMs)
{
    if (m_fd < 0)
        return;
    struct pollfd p {m_fd, POLLIN, 0};
    if (pollMs > 0)
        ::poll(&p, 1, pollMs);
    char buf[65536];
    ssize_t n;
    // The descriptor is non-blocking, so this ends when the pipe is empty as well as at end of
    // file.
    while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
        m_output.append(buf, n);
}

bool ChildProcess::reap(bool block)
{
    if (m_done)
        return true;
    int status = 0;
    // With WNOHANG the result is 0 while the child still runs, and m_done stays false.
    const pid_t w = ::waitpid(pid_t(m_pid), &status, block ? 0 : WNOHANG);
    if (w == pid_t(m_pid)) {
        m_done = true;
        if (WIFEXITED(status))
            m_exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            m_signal = WTERMSIG(status);
    }
    return m_done;
}

bool ChildProcess::waitForLine(const QByteArray& marker, int timeoutMs)
{
    struct timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    // Start of the first line not yet checked. The search begins at the start of the collected
    // output, so a line that arrived before this call counts too.
    qsizetype from = 0;
    for (;;) {
        drain(1);
        for (;;) {
            // Only complete lines are compared. With "ab\nready 1\n" and the marker "ready", the
            // first pass moves from to 3 and the second matches.
            const qsizetype nl = m_output.indexOf('\n', from);
            if (nl < 0)
                break;
            if (m_output.mid(from, nl - from).startsWith(marker))
                return true;
            from = nl + 1;
        }
        if (reap(false) || elapsedMs(start) > timeoutMs) {
            drain(0);
            return false;
        }
    }
}

void ChildProcess::readFor(int ms)
{
    struct timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    // Returns early when the child ends before the time is up.
    while (!reap(false) && elapsedMs(start) < ms)
        drain(1);
    drain(0);
}

void ChildProcess::kill()
{
    if (m_pid <= 0 || m_done)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    // May block, since SIGKILL cannot be caught or ignored.
    reap(true);
    drain(0);
}

int ChildProcess::wait(int timeoutMs)
{
    struct timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (!reap(false)) {
        drain(5);
        // kill() reaps the child, which ends the loop at the next check.
        if (elapsedMs(start) > timeoutMs)
            kill();
    }
    drain(0);
    // A signal is reported the way a shell does: a child killed at the time limit gives 128 + 9 =
    // 137.
    return m_signal != 0 ? 128 + m_signal : m_exitCode;
}

ChildRun runChild(const QString& program, const QStringList& args, const QStringList& env, int timeoutMs)
{
    ChildRun r;
    ChildProcess child;
    if (!child.start(program, args, env))
        return r;
    r.started = true;
    child.wait(timeoutMs);
    r.exitCode = child.exitCode();
    r.signal = child.signal();
    r.output = child.output();
    return r;
}

int killProcessesWorkingIn(const QString& folder)
{
    // The cwd links in /proc hold resolved paths, so the folder is resolved as well; a folder that
    // does not exist gives an empty path and nothing is killed.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return 0;
    int found = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : pids) {
        bool ok = false;
        const int pid = p.toInt(&ok);
        // Entries that are not process numbers are skipped, and so is this process.
        if (!ok || pid == ::getpid())
            continue;
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        // The added slash keeps /tmp/ab from matching /tmp/a.
        if (cwd == root || cwd.startsWith(root + QLatin1Char('/'))) {
            ::kill(pid, SIGKILL);
            ++found;
        }
    }
    return found;
}

QString cpioMembers(const QString& archive, const QString& scratch, QMap<QString, QByteArray>* members)
{
    // Files left from an earlier call would otherwise mix with the unpacked ones.
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QByteArray listing;
    // cpio runs inside scratch, so archive should be an absolute path.
    if (toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-t"), QStringLiteral("-F"), archive}, scratch, &listing) != 0)
        return QStringLiteral("cpio -t fails on %1").arg(archive);
    if (toolSucceeds(QStringLiteral("cpio"),
                {QStringLiteral("-i"), QStringLiteral("--no-absolute-filenames"), QStringLiteral("-F"), archive},
                scratch)
        != 0)
        return QStringLiteral("cpio -i fails on %1").arg(archive);
    for (const QByteArray& name : listing.split('\n')) {
        if (name.isEmpty())
            continue;
        QFile f(scratch + QLatin1Char('/') + QString::fromUtf8(name));
        // A folder cannot be opened as a file and is entered with empty contents, like an empty
        // file.
        members->insert(QString::fromUtf8(name), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return {};
}

QString selfExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
