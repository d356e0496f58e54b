/*
 * Replaces files by rename, so readers find either the old content or the new, and opens regular
 * files for reading. writeFileAtomic follows links to the real target, writes a temporary file in
 * that target's folder and renames it over the target. moveFileAtomic renames a file that is
 * already written, and passes its content to writeFileAtomic when the destination is a link.
 * System errors are kept as errno values until they are turned into the failure text.
 */
#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"

#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const char* p, qint64 n)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
    // errno still holds the reason for the caller.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

void syncFolder(const QString& folder)
{
    // The rename is an entry in the folder, so it survives a power loss only once the folder is
    // synced too. Errors are ignored because the new file is already in place.
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

QString followLinks(const QString& path)
{
    QString current = path;
    // Each pass resolves one link. A path that does not exist is returned as it is, so new files
    // work; links that point at each other use up the passes and give an empty string, which
    // writeFileAtomic reports as ELOOP.
    for (int hop = 0; hop <= 40; ++hop) {
        const QByteArray bytes = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(bytes.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // Some file systems report size 0 for a link, hence the 4096. The extra byte reveals a
        // cut-off target: for size 5 the buffer is 6, and a read of 6 is refused.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(bytes.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return current;
        target.truncate(qsizetype(n));
        const QString next = QFile::decodeName(target);
        // A relative target counts from the link's own folder: /a/link to ../b/f becomes
        // /a/../b/f.
        current = next.startsWith(QLatin1Char('/')) ? next
                                                     : QFileInfo(current).absolutePath() + QLatin1Char('/') + next;
    }
    return QString();
}

Result<void> writeFileAtomic(const QString& path, const QByteArray& data, bool flush)
{
    const QString target = followLinks(resolveCi(path));
    if (target.isEmpty())
        return fail(unableToWriteText(path, errnoText(ELOOP)));
    const QFileInfo fi(target);
    const QString folder = fi.absolutePath();
    const QString name = fi.fileName();
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray targetBytes = QFile::encodeName(target);
    auto failWith = [&](int err) { return fail(unableToWriteText(target, errnoText(err))); };

    atomic_parts::removeStaleTemporaries(folder, name, Qt::CaseSensitive);
    struct stat st {};
    // Used for a new file; an existing one passes its permission bits on to its replacement.
    // fchmod sets them exactly, since open applies the umask and mkstemp ignores this mode.
    mode_t mode = 0644;
    if (::stat(targetBytes.constData(), &st) == 0)
        mode = st.st_mode & 07777;

    // The data goes into a file without a name while it is written: a crash
    // or a full disk then leaves nothing behind. Only the finished, flushed
    // file gets a temporary name beside the target, for the rename. Where the
    // file system has no unnamed files, a named temporary file is written.
    QByteArray tmp;
    int fd = ::open(folderBytes.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        tmp = QFile::encodeName(folder + QLatin1Char('/') + atomic_parts::temporaryTemplate(name));
        fd = ::mkstemp(tmp.data());
        if (fd < 0)
            return failWith(errno);
    }
    ::fchmod(fd, mode);
    bool ok = writeAll(fd, data.constData(), data.size()) && (!flush || ::fsync(fd) == 0);
    // Saved at once, before later calls overwrite errno; it has meaning only when ok is false.
    int err = errno;
    if (ok && unnamed) {
        ok = false;
        err = EEXIST;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // linkat never replaces an existing file, so a taken name gives EEXIST and another try;
        // other errors end the loop. Presetting EEXIST lets the first try run.
        for (int attempt = 0; attempt < 100 && !ok && err == EEXIST; ++attempt) {
            tmp = QFile::encodeName(folder + QLatin1Char('/') + atomic_parts::temporaryName(name));
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tmp.constData(), AT_SYMLINK_FOLLOW) == 0)
                ok = true;
            else
                err = errno;
        }
        // The last name tried may belong to someone else's file, so the cleanup below must not
        // unlink it.
        if (!ok)
            tmp.clear();
    }
    // close can report a late write error; an earlier error is kept in preference to it.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.constData(), targetBytes.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (!tmp.isEmpty())
            ::unlink(tmp.constData());
        return failWith(err);
    }
    if (flush)
        syncFolder(folder);
    return {};
}

// Uses up the finished file: it is renamed on success and otherwise unlinked, so a caller cannot
// retry with it after a failure.
Result<void> moveFileAtomic(const QString& finished, const QString& path)
{
    const QString resolved = resolveCi(path);
    const QByteArray finishedBytes = QFile::encodeName(finished);
    if (followLinks(resolved) != resolved) {
        // A link is written through to its target, which may lie on another
        // file system than the finished file.
        const Result<QByteArray> data = readWholeFile(finished, 1ll << 31);
        ::unlink(finishedBytes.constData());
        if (!data)
            return fail(data.error());
        return writeFileAtomic(resolved, *data);
    }
    int err = 0;
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    const int fd = ::open(finishedBytes.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        err = errno;
    if (fd >= 0)
        ::close(fd);
    if (err == 0 && ::rename(finishedBytes.constData(), QFile::encodeName(resolved).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(finishedBytes.constData());
        return fail(unableToWriteText(resolved, errnoText(err)));
    }
    syncFolder(QFileInfo(resolved).absolutePath());
    return {};
}

Result<void> openRegularFile(QFile* f, const QString& path)
{
    const QString target = resolveCi(path);
    f->setFileName(target);
    // Non-blocking, so opening a pipe without a writer returns at once; the
    // flag is cleared again for the reads of a regular file.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(unableToReadText(target, errnoText(errno)));
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file tested is the one that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(unableToReadText(target, QCoreApplication::translate("Errors", "不是普通文件")));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From a successful open on, f owns the descriptor and closes it.
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(unableToReadText(target, f->errorString()));
    }
    return {};
}

} // namespace platform
