#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "SystemFeatures.h"
#include "trees.h"

// Helpers of the reliability tests on Linux: child processes whose peak
// memory is measured (and the folder snapshots of trees.h).

struct ChildRun {
    bool started = false;
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
    QByteArray output; // standard output and error together
};

// Runs program with args and extra environment entries ("NAME=value") and
// waits at most timeoutMs (then kills it: signal 9).
ChildRun runChild(const QString& program, const QStringList& args, const QStringList& env = QStringList(),
                  int timeoutMs = 600000);

// A child process whose output is read while it runs, so the caller can wait
// for a line it prints and then act at a chosen moment (kill it, say).
class ChildProcess final {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const QString& program, const QStringList& args, const QStringList& env = QStringList());
    // Reads output until a line starting with marker arrived (true) or the
    // child ended or timeoutMs passed (false).
    bool waitForLine(const QByteArray& marker, int timeoutMs);
    // Reads output for ms milliseconds (or until the child ended).
    void readFor(int ms);
    // SIGKILL, then reaps the child.
    void kill();
    // Waits for the end (killing it after timeoutMs); the exit code, or
    // 128 + signal.
    int wait(int timeoutMs = 600000);
    qint64 pid() const { return m_pid; }
    // After the end: the exit code (-1 when a signal ended it) and the
    // signal (0 when it exited).
    int exitCode() const { return m_exitCode; }
    int signal() const { return m_signal; }
    const QByteArray& output() const { return m_output; }

private:
    void drain(int pollMs);
    bool reap(bool block);

    qint64 m_pid = -1;
    int m_fd = -1;
    int m_exitCode = -1;
    int m_signal = 0;
    bool m_done = false;
    QByteArray m_output;
};

// Kills (SIGKILL, by process id) every process whose working folder lies at
// or below folder: programs an editor started and left running when it was
// killed. Returns how many were found.
int killProcessesWorkingIn(const QString& folder);

// Lists a cpio archive with GNU cpio and unpacks it into scratch (emptied
// first); the members and their contents go into *members. Empty text on
// success, else what failed.
QString cpioMembers(const QString& archive, const QString& scratch, QMap<QString, QByteArray>* members);

// The path of the running test executable.
QString selfExecutable();
