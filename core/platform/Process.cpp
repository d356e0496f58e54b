/*
 * Runs one outside program to its end or its time limit and hands back how it ended with what it
 * wrote. runProgram rejects bad requests first, then sets up a QProcess and a ProcessTree in a
 * fixed order: prepare, start, started. Output gathers in the outcome through handlers that run
 * inside the waits, and a last read after the loop picks up the rest. Problems up to the start
 * become a Failure; later ones show only in the outcome.
 */
#include "core/platform/Process.h"

#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/platform/ProcessTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <climits>

namespace platform {

namespace {

void keepTail(QByteArray& buf, qint64 max)
{
    if (buf.size() > max)
        buf.remove(0, buf.size() - max);
}

void keepHead(QByteArray& buf, const QByteArray& chunk, qint64 max)
{
    // The caller has already read the chunk, so output beyond max is dropped without blocking the
    // program on a full pipe. With max 10 and 8 bytes held, a chunk of 5 adds 2.
    const qint64 room = max - buf.size();
    if (room > 0)
        buf.append(chunk.left(room));
}

QString startFailureText(const QString& program, const QString& reason)
{
    return QCoreApplication::translate("Process", "无法启动程序 %1：%2").arg(displayPath(program), reason);
}

} // namespace

Result<ProgramOutcome> runProgram(const ProgramRun& run)
{
    QString program = run.program;
    // A name with either kind of slash is a path and skips the search.
    if (!program.isEmpty() && !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'))) {
        const QString found = findProgram(program);
        if (found.isEmpty())
            return fail(startFailureText(program, QCoreApplication::translate("Process", "找不到这个程序")));
        program = found;
    }
    if (program.isEmpty())
        return fail(startFailureText(program, QCoreApplication::translate("Process", "没有给出程序")));
    if (!run.stdinFile.isEmpty() && !QFileInfo(run.stdinFile).isFile())
        return fail(startFailureText(program,
                                     QCoreApplication::translate("Process", "找不到输入文件 %1").arg(displayPath(run.stdinFile))));

    ProgramOutcome result;
    // Also true when there is no input at all; the null device then gives the program an immediate
    // end of input.
    const bool feedInput = run.stdinFile.isEmpty();
    const bool collectOut = run.stdoutFile.isEmpty();
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(run.args);
    if (!run.workFolder.isEmpty())
        proc.setWorkingDirectory(run.workFolder);
    ProcessTree tree;
    tree.prepare(&proc);
    if (!feedInput)
        proc.setStandardInputFile(run.stdinFile);
    else if (run.stdinData.isEmpty())
        proc.setStandardInputFile(QProcess::nullDevice());
    if (!collectOut)
        proc.setStandardOutputFile(run.stdoutFile, QIODevice::Truncate);

    // The wait functions deliver these signals synchronously, so the buffers
    // stay bounded however much the program writes.
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, &proc, [&] {
        keepHead(result.out, proc.readAllStandardOutput(), run.maxOutput);
    }, Qt::DirectConnection);
    QObject::connect(&proc, &QProcess::readyReadStandardError, &proc, [&] {
        // The chunk goes in whole before the front is cut: with maxOutput 4, "abc" then "def"
        // leaves "cdef".
        result.err.append(proc.readAllStandardError());
        keepTail(result.err, run.maxOutput);
    }, Qt::DirectConnection);

    proc.start(QIODevice::ReadWrite);
    if (!proc.waitForStarted(-1)) {
        qCDebug(lcTrace) << "cannot start" << program << proc.errorString();
        return fail(startFailureText(program, proc.errorString()));
    }
    tree.started(&proc);
    if (feedInput && !run.stdinData.isEmpty()) {
        proc.write(run.stdinData);
        // Without this a program that reads to the end of its input would wait forever. Data still
        // buffered is written before the channel closes.
        proc.closeWriteChannel();
    }

    // The clock starts once the program runs, so a slow start costs it nothing.
    const QDeadlineTimer deadline = run.timeoutMs == kNoTimeLimit ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                                  : QDeadlineTimer(qint64(run.timeoutMs));
    bool finished = false;
    for (;;) {
        // Tested before waiting because waitForFinished also returns false for a process that has
        // already ended.
        if (proc.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        const qint64 left = deadline.remainingTime(); // -1: forever
        if (left == 0)
            break;
        // The wait takes an int: a limit of 3000000000 ms waits at most 2147483647 first, and the
        // next round takes what is left.
        const int slice = left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX));
        if (proc.waitForFinished(slice)) {
            finished = true;
            break;
        }
    }
    if (!finished) {
        result.timedOut = true;
        tree.killAll();
        proc.kill();
        // Lets QProcess collect the killed child, but for five seconds at most. Output gathered so
        // far stays in the result.
        proc.waitForFinished(5000);
        result.exitCode = kTimedOutExitCode;
        qCDebug(lcTrace) << "time-out, killed" << program;
        return result;
    }
    // Whatever is still buffered.
    if (collectOut)
        keepHead(result.out, proc.readAllStandardOutput(), run.maxOutput);
    result.err.append(proc.readAllStandardError());
    keepTail(result.err, run.maxOutput);
    // On Linux a program ended by SIGKILL (9) gives 137.
    result.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : 128 + proc.exitCode();
    qCDebug(lcTrace) << "ran" << program << "exit" << result.exitCode;
    return result;
}

QString findProgram(const QString& name)
{
    if (name.isEmpty())
        return {};
    // applicationDirPath needs the application object; without one only PATH is searched.
    if (QCoreApplication::instance()) {
        const QString beside = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
        if (!beside.isEmpty())
            return beside;
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace platform
