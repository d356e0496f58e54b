#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"

#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"

#include "core/platform/windows/NativePath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <windows.h>

namespace platform {

namespace {

// How long a replacement waits for another program to let go of the target
// (a virus scan, a picture viewer, an editor holding the file) before the
// write is given up.
constexpr int kHeldFileWaitMs = 3000;

QString systemText(DWORD err)
{
    return qt_error_string(int(err));
}

// A read-only target would refuse the replacement; the flag goes, as the INI
// writer of the kit's own tools clears it too.
void clearReadOnly(const std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

// Puts the finished file in place of target in one step: ReplaceFileW when the
// target exists (it keeps the target's attributes and security), else (or
// when the file system cannot replace) MoveFileExW, with write-through when
// flush is asked for, so the rename is on disk when the call returns.
DWORD replaceOnce(const std::wstring& finished, const std::wstring& target, bool flush)
{
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        clearReadOnly(target);
        if (ReplaceFileW(target.c_str(), finished.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return 0;
    }
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(finished.c_str(), target.c_str(), flags))
        return 0;
    return GetLastError();
}

// replaceOnce, tried again while another program holds the target open (the
// system then says sharing or lock violation, or access denied for a file
// open without delete sharing) for up to kHeldFileWaitMs. Gives the last
// error; ERROR_SHARING_VIOLATION when the target was still held at the end.
DWORD replaceWith(const std::wstring& finished, const std::wstring& target, bool flush)
{
    const QDeadlineTimer deadline(kHeldFileWaitMs);
    for (;;) {
        const DWORD err = replaceOnce(finished, target, flush);
        const bool held = isSharingError(err)
                          || (err == ERROR_ACCESS_DENIED && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!held)
            return err;
        // Access denied also means a target nobody holds but this user may
        // not replace: that reason is kept.
        if (deadline.hasExpired())
            return isSharingError(err) || openRefusedBySharing(target) ? ERROR_SHARING_VIOLATION : err;
        QThread::msleep(100);
    }
}

// The failure of a write to target: the text asking to close the program
// that holds it when it was held, else the system's reason.
Failure writeFailure(const QString& target, DWORD err)
{
    if (isSharingError(err))
        return fail(FileInUseText(target));
    return fail(UnableToWriteText(target, systemText(err)));
}

} // namespace

QString followLinks(const QString& path)
{
    QString current = path;
    for (int hop = 0; hop <= 40; ++hop) {
        const QFileInfo fi(current);
        if (!fi.isSymLink())
            return current;
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            return current;
        current = next;
    }
    return QString();
}

Result<void> writeFileAtomic(const QString& path, const QByteArray& data, bool flush)
{
    const QString target = followLinks(resolveCi(path));
    if (target.isEmpty())
        return fail(UnableToWriteText(path, systemText(ERROR_CANT_RESOLVE_FILENAME)));
    if (entryKind(target) == EntryKind::Folder)
        return fail(UnableToWriteText(target, QCoreApplication::translate("Errors", "同名的文件夹已存在")));
    const QFileInfo fi(target);
    const QString folder = fi.absolutePath();
    const QString name = fi.fileName();
    atomic_parts::removeStaleTemporaries(folder, name, Qt::CaseInsensitive);

    // The data goes into a new hidden file beside the target, written
    // through to disk when asked, then renamed over the target.
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring tmp;
    DWORD err = 0;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = nativePath(folder + QStringLiteral("/.") + name + QLatin1Char('.') + atomic_parts::temporarySuffix());
        h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | (flush ? FILE_FLAG_WRITE_THROUGH : 0), nullptr);
        err = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return fail(UnableToWriteText(target, systemText(err)));
    bool ok = true;
    const char* p = data.constData();
    qint64 left = data.size();
    while (ok && left > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(qMin<qint64>(left, 1 << 30));
        ok = WriteFile(h, p, chunk, &written, nullptr) && written > 0;
        p += written;
        left -= written;
    }
    if (ok && flush)
        ok = FlushFileBuffers(h);
    if (!ok)
        err = GetLastError();
    CloseHandle(h);
    if (ok) {
        // The new file is no hidden file once it carries the target's name.
        SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
        err = replaceWith(tmp, nativePath(target), flush);
        ok = err == 0;
    }
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return writeFailure(target, err);
    }
    return {};
}

Result<void> moveFileAtomic(const QString& finished, const QString& path)
{
    const QString resolved = resolveCi(path);
    const std::wstring finishedPath = nativePath(finished);
    if (followLinks(resolved) != resolved) {
        // A link is written through to its target, which may lie on another
        // volume than the finished file.
        const Result<QByteArray> data = readWholeFile(finished, 1ll << 31);
        DeleteFileW(finishedPath.c_str());
        if (!data)
            return fail(data.error());
        return writeFileAtomic(resolved, *data);
    }
    if (entryKind(resolved) == EntryKind::Folder) {
        DeleteFileW(finishedPath.c_str());
        return fail(UnableToWriteText(resolved, QCoreApplication::translate("Errors", "同名的文件夹已存在")));
    }
    DWORD err = 0;
    const HANDLE h = CreateFileW(finishedPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h))
        err = GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (err == 0)
        err = replaceWith(finishedPath, nativePath(resolved), true);
    if (err != 0) {
        DeleteFileW(finishedPath.c_str());
        return writeFailure(resolved, err);
    }
    return {};
}

Result<void> openRegularFile(QFile* f, const QString& path)
{
    const QString target = resolveCi(path);
    f->setFileName(target);
    const QFileInfo fi(target);
    if (fi.exists() && !fi.isFile())
        return fail(UnableToReadText(target, QCoreApplication::translate("Errors", "不是普通文件")));
    // Held by another program: asked again for a while; opened once more
    // when that program has let go meanwhile.
    if (!f->open(QIODevice::ReadOnly)) {
        if (heldByAnotherProgram(target))
            return fail(FileInUseText(target));
        if (!f->open(QIODevice::ReadOnly))
            return fail(UnableToReadText(target, f->errorString()));
    }
    return {};
}

} // namespace platform
