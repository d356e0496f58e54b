/*
 * Mounts the case-folding file system on a folder below parent for as long as the object lives, by
 * running its program as a child process. The constructor checks what the mount needs, starts the
 * child and polls until the folder shows another device number. A failed step throws nothing: it
 * leaves a reason in m_whyNot and m_mounted false. The destructor unmounts first and stops the
 * child only if it does not end by itself.
 */
#include "casefold_mount.h"

#include "kit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest a mount may take to appear, and the time limit the file
// system ends itself after (longer than any test that uses it).
constexpr int kMountWaitMs = 20000;
constexpr int kLifetimeSeconds = 900;

// Gives 0 when the path cannot be examined.
dev_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

} // namespace

CaseFoldMount::CaseFoldMount(const QString& parent)
    : m_mountPoint(parent + QStringLiteral("/stick"))
{
    const QString program = QString::fromUtf8(KESTOVAN_CASEFOLD_FS_EXE);
    if (program.isEmpty()) {
        m_whyNot = QStringLiteral("the FAT stand-in kestovan-casefold-fs was not built (libfuse3-dev was missing "
                                  "when the build was configured; scripts/deps installs it)");
        return;
    }
    // Opened only to learn early whether FUSE is usable here, and closed again at once; the child
    // opens the device itself.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        m_whyNot = QStringLiteral("/dev/fuse cannot be opened (%1): FUSE file systems cannot be mounted here")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    ::close(fuse);
    const QString backing = parent + QStringLiteral("/backing");
    if (!QDir().mkpath(backing) || !QDir().mkpath(m_mountPoint)) {
        m_whyNot = QStringLiteral("the folders for the mount cannot be made below ") + parent;
        return;
    }
    // Taken before the child starts, since a mounted folder reports the device number of the file
    // system on it; a change from this value is the sign that the mount is there.
    const dev_t before = deviceOf(m_mountPoint);
    m_process = std::make_unique<QProcess>();
    // Error output joins standard output, so the readAll below can quote the reason a mount was
    // refused.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, {backing, m_mountPoint, QString::number(kLifetimeSeconds)});
    if (!m_process->waitForStarted(kMountWaitMs)) {
        m_whyNot = QStringLiteral("kestovan-casefold-fs did not start: ") + m_process->errorString();
        m_process.reset();
        return;
    }
    const QDeadlineTimer deadline(kMountWaitMs);
    while (deviceOf(m_mountPoint) == before) {
        if (m_process->state() == QProcess::NotRunning) {
            m_whyNot = QStringLiteral("the mount was refused: ") + QString::fromLocal8Bit(m_process->readAll()).trimmed();
            // With no process left, the destructor returns at once.
            m_process.reset();
            return;
        }
        if (deadline.hasExpired()) {
            m_whyNot = QStringLiteral("the mount did not appear within %1 s").arg(kMountWaitMs / 1000);
            return; // the destructor ends the process
        }
        QThread::msleep(20);
    }
    m_mounted = true;
}

CaseFoldMount::~CaseFoldMount()
{
    if (!m_process)
        return;
    // toolSucceeds returns an exit code, so anything but 0 is a failure. The second try with -z
    // detaches a mount that is still busy.
    if (m_mounted && toolSucceeds(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_mountPoint}) != 0)
        toolSucceeds(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    // Unmounted, the file system ends by itself; otherwise its process is
    // ended by its id (QProcess signals the child it started, nothing else).
    if (!m_process->waitForFinished(10000)) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}
