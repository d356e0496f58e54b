/*
 * Reads whole files and replaces files so that a reader finds either the old content or the new.
 * writeFileAtomic does the replacing, and copyFileAtomic feeds it the bytes from readWholeFile.
 * Names go through resolveCi first, and failures put a text into the optional error string by way
 * of setError.
 */
#include "platform/AtomicFile.h"

#include "platform/FileNames.h"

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

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool writeAll(int fd, const char* p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        p += w;
        n -= w;
    }
    return true;
}

void syncFolder(const QString& folder)
{
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    const QString target = resolveCi(path);
    const QFileInfo fi(target);
    const QString folder = fi.absolutePath();
    // The temporary file must share the target's folder, since rename cannot cross file systems.
    // mkstemp fills in the X characters in place, so tmpl names the real file from then on.
    QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        const int err = errno;
        setError(error, QStringLiteral("Unable to write to %1: %2").arg(target, errnoText(err)));
        return false;
    }
    struct stat st {};
    // mkstemp creates the file with mode 0600, so the wanted permissions have to be set
    // explicitly.
    mode_t mode = 0644;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    bool ok = writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    // Kept now because close may overwrite errno; a later failure replaces it only if everything
    // before succeeded.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        setError(error, QStringLiteral("Unable to write to %1: %2").arg(target, errnoText(err)));
        return false;
    }
    // The rename itself survives a power cut only once the folder entry is on disk.
    syncFolder(folder);
    return true;
}

bool copyFileAtomic(const QString& src, const QString& dst, QString* error)
{
    // The source is read completely, up to 2 GiB, before the target is involved.
    QByteArray data;
    if (!readWholeFile(src, &data, 1ll << 31, error))
        return false;
    return writeFileAtomic(dst, data, error);
}

bool readWholeFile(const QString& path, QByteArray* out, qint64 maxBytes, QString* error)
{
    QFile f(resolveCi(path));
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Unable to read %1: %2").arg(f.fileName(), f.errorString()));
        return false;
    }
    if (f.size() > maxBytes) {
        setError(error, QStringLiteral("%1 is too large").arg(f.fileName()));
        return false;
    }
    *out = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Unable to read %1: %2").arg(f.fileName(), f.errorString()));
        return false;
    }
    return true;
}

} // namespace platform
