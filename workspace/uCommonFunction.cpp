/*
 * Runs external programs and shell commands, makes temporary names, deletes files and finds
 * folders and executables. The waiting launchers fill a RunRequest and pass it to runProcess,
 * which starts the child, feeds and drains its pipes and returns a ProgramOutcome that each
 * launcher narrows to what its caller needs. A launch with a zero time-out bypasses that path and
 * is detached. Deletions end in removeEntry after the path has been checked and any wildcard
 * expanded. No state is kept between calls.
 */
#include "workspace/uCommonFunction.h"

#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest quint32 serves as a marker, not a duration: runProcess turns it into a deadline that
// never expires.
constexpr quint32 kNoLimit = 4294967295u;
constexpr quint32 kTimeoutExitCode = 258;
constexpr qint64 kShellErrorTail = 64 * 1024;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Keeps the last max bytes of buf.
void keepTail(QByteArray& buf, qint64 max)
{
    // With a limit of 65536, a buffer of 70000 bytes loses its first 4464, so the newest output
    // survives.
    if (buf.size() > max)
        buf.remove(0, buf.size() - max);
}

// The limits count only when the matching capture flag is set; an uncaptured stream goes to the
// null device. stdinData is borrowed, so the array must outlive the runProcess call.
struct RunRequest {
    QString program;
    QStringList args;
    QString workFolder;           // empty: inherit
    const QByteArray* stdinData = nullptr; // null: /dev/null
    bool captureOut = false;
    qint64 maxOut = 0;            // first bytes kept
    bool captureErr = false;
    qint64 maxErr = 0;            // last bytes kept
    quint32 timeoutMs = kNoLimit;
};

// Runs one program in a session of its own (so it has no controlling terminal
// and a time-out can kill everything it started) and waits for it.
ProgramOutcome runProcess(const RunRequest& req)
{
    ProgramOutcome result;
    QProcess proc;
    proc.setProgram(req.program);
    proc.setArguments(req.args);
    if (!req.workFolder.isEmpty())
        proc.setWorkingDirectory(req.workFolder);
    // Runs in the child before the program is loaded. The child becomes leader of a new process
    // group whose id equals its pid, which the group kill on time-out relies on.
    proc.setChildProcessModifier([] { ::setsid(); });
    if (!req.stdinData)
        proc.setStandardInputFile(QProcess::nullDevice());
    if (!req.captureOut)
        proc.setStandardOutputFile(QProcess::nullDevice());
    if (!req.captureErr)
        proc.setStandardErrorFile(QProcess::nullDevice());

    // The wait functions deliver these signals synchronously, so the buffers
    // stay bounded however much the program writes.
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, &proc, [&] {
        const QByteArray chunk = proc.readAllStandardOutput();
        // Everything is read even when the buffer is full, so the child does not block on a full
        // pipe. With maxOut 1048576 and 1048000 bytes held, a 4096-byte chunk adds only its first
        // 576.
        const qint64 room = req.maxOut - result.out.size();
        if (room > 0)
            result.out.append(chunk.left(room));
    }, Qt::DirectConnection);
    QObject::connect(&proc, &QProcess::readyReadStandardError, &proc, [&] {
        result.err.append(proc.readAllStandardError());
        keepTail(result.err, req.maxErr);
    }, Qt::DirectConnection);

    proc.start(QIODevice::ReadWrite);
    // The time-out does not cover starting, since the deadline is set only after this wait
    // succeeds.
    if (!proc.waitForStarted(-1)) {
        qCDebug(lcTrace) << "cannot start" << req.program << proc.errorString();
        return result;
    }
    result.started = true;
    const qint64 pid = proc.processId();
    if (req.stdinData) {
        if (!req.stdinData->isEmpty())
            proc.write(*req.stdinData);
        // The channel closes once the queued data has been written, so the program sees end of
        // input. Empty data still gets this, as an immediate end of input.
        proc.closeWriteChannel();
    }

    const QDeadlineTimer deadline = req.timeoutMs == kNoLimit
        ? QDeadlineTimer(QDeadlineTimer::Forever)
        : QDeadlineTimer(qint64(req.timeoutMs));
    bool finished = false;
    for (;;) {
        if (proc.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        const qint64 left = deadline.remainingTime(); // -1: forever
        if (left == 0)
            break;
        // waitForFinished takes an int, so long waits are cut into slices. A time-out of
        // 3000000000 ms waits 2147483647 ms first and the remaining 852516353 in the next round.
        const int slice = left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX));
        if (proc.waitForFinished(slice)) {
            finished = true;
            break;
        }
    }
    if (!finished) {
        result.timedOut = true;
        // The negative pid addresses the whole group, so helpers started by the program die too,
        // unless they moved to another group.
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        proc.kill();
        // Collects the killed child, but for at most five seconds, so this call cannot hang here.
        proc.waitForFinished(5000);
        result.exitCode = int(kTimeoutExitCode);
        qCDebug(lcTrace) << "time-out, killed" << req.program;
        return result;
    }
    // Whatever is still buffered.
    if (req.captureOut) {
        const QByteArray rest = proc.readAllStandardOutput();
        if (result.out.size() < req.maxOut)
            result.out.append(rest.left(req.maxOut - result.out.size()));
    }
    if (req.captureErr) {
        result.err.append(proc.readAllStandardError());
        keepTail(result.err, req.maxErr);
    }
    // For a crashed process QProcess gives the signal number as exit code, so a program ended by
    // signal 9 reports 137.
    result.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : 128 + proc.exitCode();
    return result;
}

QString chooseWorkFolder(const QString& commandLine, const QString& workFolder)
{
    if (!workFolder.isEmpty() && QFileInfo(workFolder).isDir())
        return workFolder;
    const QFileInfo self(commandLine);
    if (!commandLine.isEmpty() && self.isFile() && self.absoluteDir().exists())
        return self.absolutePath();
    return {};
}

bool hasWildcard(const QString& name)
{
    // Only * and ? switch ShellDelete to pattern matching; a name like a[1].txt is taken
    // literally.
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

bool removeEntry(const QString& path)
{
    std::error_code ec;
    // remove_all reports no error for a path that does not exist, so callers that care must check
    // existence first.
    std::filesystem::remove_all(fsPath(path), ec);
    if (ec)
        qCDebug(lcTrace) << "cannot delete" << path << QString::fromStdString(ec.message());
    return !ec;
}

} // namespace

QString MakeTempFileName(const QString& prefix, bool keep)
{
    const QString folder = platform::tempFolder();
    // A slash in the prefix would place the file outside the temporary folder.
    if (folder.isEmpty() || prefix.contains(QLatin1Char('/')))
        return {};
    // mkstemp overwrites the six X characters in place, so the template must be a writable buffer,
    // and it holds the final name afterwards.
    QByteArray tmpl = QFile::encodeName(folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return {};
    ::close(fd);
    if (!keep)
        ::unlink(tmpl.constData());
    return QFile::decodeName(tmpl);
}

bool RunAndWait(const QString& commandLine, quint32* exitCode, quint16 show, const QString& workFolder,
                quint32 timeoutMs)
{
    Q_UNUSED(show);
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString folder = chooseWorkFolder(commandLine, workFolder);

    // A detached program outlives the QProcess object. The exit code 0 reported here says only
    // that it started.
    if (timeoutMs == 0) {
        QProcess proc;
        proc.setProgram(parts.first());
        proc.setArguments(parts.mid(1));
        if (!folder.isEmpty())
            proc.setWorkingDirectory(folder);
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        if (!proc.startDetached())
            return false;
        if (exitCode)
            *exitCode = 0;
        return true;
    }

    RunRequest req;
    req.program = parts.first();
    req.args = parts.mid(1);
    req.workFolder = folder;
    req.timeoutMs = timeoutMs;
    const ProgramOutcome r = runProcess(req);
    if (!r.started)
        return false;
    if (exitCode)
        *exitCode = quint32(r.exitCode);
    return !r.timedOut;
}

bool RunAndCheck(const QString& commandLine, quint16 show, const QString& workFolder, quint32 timeoutMs)
{
    quint32 code = 1;
    return RunAndWait(commandLine, &code, show, workFolder, timeoutMs) && code == 0;
}

bool RunShellCommand(const QString& commandText, quint16 show, const QString& workFolder, ShellOutcome* outcome,
                     quint32 timeoutMs)
{
    Q_UNUSED(show);
    RunRequest req;
    req.program = QStringLiteral("/bin/sh");
    req.args = {QStringLiteral("-c"), commandText};
    // Passed on as given, without the fallback of chooseWorkFolder; a folder that cannot be
    // entered makes the start fail.
    req.workFolder = workFolder;
    req.captureErr = true;
    req.maxErr = kShellErrorTail;
    req.timeoutMs = timeoutMs;
    const ProgramOutcome r = runProcess(req);
    if (outcome) {
        outcome->started = r.started;
        outcome->timedOut = r.timedOut;
        // -1 separates a shell that never started from one that ended with a code of its own.
        outcome->exitCode = r.started ? r.exitCode : -1;
        outcome->errorOutput = r.err;
    }
    qCDebug(lcTrace) << "shell" << commandText << "exit" << r.exitCode;
    return r.started && !r.timedOut && r.exitCode == 0;
}

ProgramOutcome RunProgram(const QString& program, const QStringList& args, const QString& workFolder,
                          const QByteArray& stdinData, quint32 timeoutMs, qint64 maxOutput)
{
    RunRequest req;
    req.program = program;
    req.args = args;
    req.workFolder = workFolder;
    req.stdinData = &stdinData;
    req.captureOut = true;
    req.maxOut = maxOutput;
    req.captureErr = true;
    req.maxErr = maxOutput;
    req.timeoutMs = timeoutMs;
    return runProcess(req);
}

QString ShellQuote(const QString& name)
{
    QString n = name;
    // The prefix is added before quoting so that it lands inside the quotes: -x becomes './-x',
    // and it's becomes 'it'\''s'.
    if (n.startsWith(QLatin1Char('-')))
        n.prepend(QStringLiteral("./"));
    n.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + n + QLatin1Char('\'');
}

bool ShellDelete(const QString& path)
{
    QString p = path;
    // One trailing slash is dropped, but a lone "/" is kept so that the next check refuses it;
    // "//" shrinks to "/" and is refused too.
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty() || p == QStringLiteral("/"))
        return false;

    const int slash = p.lastIndexOf(QLatin1Char('/'));
    const QString name = slash >= 0 ? p.mid(slash + 1) : p;
    if (hasWildcard(name)) {
        // "/tmp/a*" searches /tmp and "a*" the current folder, while "/a*" gives the root, which
        // is refused below.
        const QString folder = slash > 0 ? p.left(slash) : (slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
        const QDir dir(folder);
        if (folder == QStringLiteral("/") || !dir.exists())
            return false;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name),
                                    QRegularExpression::CaseInsensitiveOption);
        bool ok = true;
        // Hidden entries are listed as well, so * also matches dot files, unlike in a shell.
        // System brings in broken links.
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (re.match(e).hasMatch())
                ok = removeEntry(dir.filePath(e)) && ok;
        }
        return ok;
    }

    const QString target = platform::resolveCi(p);
    struct stat st {};
    // lstat looks at the link itself, so a dangling link can still be deleted. A missing path
    // fails here, because removeEntry would count it as success.
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return false;
    return removeEntry(target);
}

QString GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case 26:
        return platform::userDataFolder();
    case 20:
        return QStringLiteral("/usr/share/fonts");
    default:
        return {};
    }
}

QString FindProgram(const QString& name)
{
    if (name.isEmpty())
        return {};
    // applicationDirPath needs an application object; without one only PATH is searched.
    if (QCoreApplication::instance()) {
        const QString beside = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
        if (!beside.isEmpty())
            return beside;
    }
    return QStandardPaths::findExecutable(name);
}
