/*
 * Reports what stands at a path and creates, renames and deletes entries through system calls and
 * std::filesystem. Kinds come from lstat, so a link shows up as a link and not as what it points
 * to. Operations that can fail return the system's error text in a Result, while grantOwnerAccess
 * ignores failures and goes on. Nothing is kept between calls.
 */
#include "core/platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/platform/Errors.h"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString resolveCi(const QString& path)
{
    // The folder's listing decides, not a lookup: on FAT every spelling of a
    // name is found, and would come back spelled as asked.
    const QStringList spellings = spellingsOf(path);
    // With no spelling listed the path comes back as asked, so a name that does not exist yet
    // stays usable.
    return spellings.isEmpty() ? path : spellings.first();
}

EntryKind entryKind(const QString& path)
{
    struct stat st {};
    // Each lstat failure counts as Missing, also one caused by a parent folder that may not be
    // searched.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::Missing;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(st.st_mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

Result<void> makeNewPrivateFolder(const QString& path)
{
    // mkdir fails with EEXIST when the name is taken, even by a link, so success means this call
    // made the folder. Mode 0700 shuts out group and others from the start.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

EntryStatus entryStatus(const QString& path)
{
    EntryStatus status;
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return status;
    status.kind = S_ISREG(st.st_mode)   ? EntryKind::File
                  : S_ISDIR(st.st_mode) ? EntryKind::Folder
                  : S_ISLNK(st.st_mode) ? EntryKind::Link
                                        : EntryKind::Other;
    // The mask drops the file type bits: 0100644 becomes 0644.
    status.permissions = quint32(st.st_mode) & 07777;
    status.links = quint64(st.st_nlink);
    // Inode numbers repeat across file systems, so the device goes in front. Two hard links to one
    // file give the same text.
    status.identity = QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    return status;
}

Result<void> removeFile(const QString& path)
{
    // A name that is already gone counts as removed, so a repeated call succeeds.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return fail(unableToRemoveText(path, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

Result<void> removeTree(const QString& path)
{
    std::error_code ec;
    // Links inside the tree are deleted, not followed, and a missing path is no error. After a
    // failure, entries already deleted stay deleted.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        return fail(unableToRemoveText(path, QString::fromStdString(ec.message())));
    return {};
}

void grantOwnerAccess(const QString& folder)
{
    const QByteArray bytes = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0)
        return;
    if (S_ISREG(st.st_mode)) {
        ::chmod(bytes.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
        return;
    }
    // Links stop here, because chmod would follow them and change something outside the tree.
    if (!S_ISDIR(st.st_mode))
        return;
    // The folder's own access first, so its entries can be listed.
    ::chmod(bytes.constData(), (st.st_mode & 07777) | S_IRWXU);
    // Without NoDotAndDotDot the recursion would enter the folder itself and its parent.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        grantOwnerAccess(folder + QLatin1Char('/') + e);
}

bool heldByAnotherProgram(const QString&)
{
    // Linux lets a file be renamed or unlinked while another process has it open, so the path does
    // not matter.
    return false;
}

} // namespace platform

namespace platform {

Result<void> renameEntry(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // A file system that cannot refuse to replace (some FUSE ones): the name
    // is looked at first; rename replaces only an empty folder or a file.
    if (errno == EINVAL || errno == ENOSYS) {
        struct stat st {};
        // lstat also finds a dangling link, so that name counts as taken. Setting errno gives the
        // same message as a refusal by renameat2.
        if (::lstat(target.constData(), &st) == 0)
            errno = EEXIST;
        else if (::rename(source.constData(), target.constData()) == 0)
            return {};
    }
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace platform
