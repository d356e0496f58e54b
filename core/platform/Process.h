#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// The one way this program runs outside programs: a program and its argument
// list (no shell, nothing is quoted), a working folder, standard input from a
// file or from bytes, standard output into a file or collected, and a time
// limit.

namespace platform {

inline constexpr quint32 kNoTimeLimit = 4294967295u;
// The exit code reported for a program stopped at its time limit.
inline constexpr int kTimedOutExitCode = 258;

struct ProgramRun {
    QString program;          // a path, or a bare name looked up with findProgram
    QStringList args;
    QString workFolder;       // empty: the caller's current folder
    QString stdinFile;        // read as standard input; empty: stdinData
    QByteArray stdinData;     // written to standard input, which is then closed
    QString stdoutFile;       // standard output written (truncated) here; empty: collected
    quint32 timeoutMs = kNoTimeLimit;
    qint64 maxOutput = 1 << 20; // collected standard output keeps its first bytes, standard error its last
};

struct ProgramOutcome {
    bool timedOut = false;
    int exitCode = -1;        // kTimedOutExitCode after a time-out; 128 + signal when killed by one
    QByteArray out;           // standard output, unless it went to a file
    QByteArray err;           // standard error
    bool succeeded() const { return !timedOut && exitCode == 0; }
};

// Runs the program as the root of a process tree of its own and waits for it:
// on Linux a session of its own (no controlling terminal, so it can never stop
// to ask a person; a time-out kills its whole process group), on Windows a job
// object and no console window (a time-out ends every process of the job). A failure means the program could not be started (it is
// missing, or a redirected file cannot be opened); how a program that did run
// ended is in the outcome.
Result<ProgramOutcome> runProgram(const ProgramRun& run);

// Looks for an executable beside this program, then on PATH. Empty when
// missing.
QString findProgram(const QString& name);

// Makes a program that is about to be started with process end when this
// program ends, however this one ends (killed too): on Linux the parent-death
// signal, on Windows a job object that ends its processes when its last
// handle, held by this program, is closed. Call before process->start().
void endWithThisProcess(QProcess* process);

// True while a process with that id runs (not yet ended or reaped).
bool processRunning(qint64 pid);

// A program this one runs that is missing, with how to get it in the
// system's own terms: on Linux the Debian package that holds it, on Windows
// a new installation of this program (which brings it along).
QString missingProgramText(const QString& program, const QString& debianPackage);

// A path as an argument for another program that reads its arguments and
// file names in the system's code page (QEMU on Windows): on Windows the short
// (8.3) form when the path holds characters outside ASCII and the volume has
// short names, else the path as it is.
QString pathForProgram(const QString& path);

} // namespace platform
