#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"

#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"

#include "core/platform/windows/NativePath.h"

#include <QCoreApplication>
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

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What a replacement that did not go through left: the system's error, and
// whether the target's name was left empty (the target had been moved aside
// and could not be put back), with where the old file then is (empty when
// nowhere). With the name empty, the finished file may be the only copy of
// either, so it stays.
struct Outcome {
    DWORD error = 0;
    bool targetGone = false;
    std::wstring oldCopy;
};

// Puts the finished file in place of target in one step: ReplaceFileW when the
// target exists (it keeps the target's attributes and security), else (or
// when the file system cannot replace) MoveFileExW, with write-through when
// flush is asked for, so the rename is on disk when the call returns.
// ReplaceFileW moves the target to backup first and then the finished file to
// the target's name; when that second half fails
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) the target is at the backup name and is
// moved back before anything else. The backup is removed after success.
Outcome replaceOnce(const std::wstring& finished, const std::wstring& target, const std::wstring& backup, bool flush)
{
    const DWORD writeThrough = flush ? MOVEFILE_WRITE_THROUGH : 0;
    if (exists(target)) {
        clearReadOnly(target);
        if (ReplaceFileW(target.c_str(), finished.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr)) {
            DeleteFileW(backup.c_str()); // one that stays is removed by the next replacement
            return {};
        }
    }
    if (!exists(target) && exists(backup))
        MoveFileExW(backup.c_str(), target.c_str(), writeThrough);
    if (MoveFileExW(finished.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | writeThrough)) {
        DeleteFileW(backup.c_str());
        return {};
    }
    Outcome out;
    out.error = GetLastError();
    out.targetGone = !exists(target);
    if (out.targetGone && exists(backup))
        out.oldCopy = backup;
    return out;
}

// replaceOnce, tried again while another program holds the target or the
// finished file open (the system then says sharing or lock violation, or
// access denied for a file open without delete sharing), and while the
// target's name is empty, for up to kHeldFileWaitMs. The error of the last
// try is ERROR_SHARING_VIOLATION when a file was still held at the end.
Outcome replaceWith(const std::wstring& finished, const std::wstring& target, const std::wstring& backup, bool flush)
{
    const QDeadlineTimer deadline(kHeldFileWaitMs);
    for (;;) {
        Outcome out = replaceOnce(finished, target, backup, flush);
        const bool held = isSharingError(out.error) || (out.error == ERROR_ACCESS_DENIED && exists(target));
        if (out.error == 0 || (!held && !out.targetGone))
            return out;
        // Access denied also means a target nobody holds but this user may
        // not replace: that reason is kept.
        if (deadline.hasExpired()) {
            if (openRefusedBySharing(target) || openRefusedBySharing(finished)
                || (!out.oldCopy.empty() && openRefusedBySharing(out.oldCopy)))
                out.error = ERROR_SHARING_VIOLATION;
            return out;
        }
        QThread::msleep(100);
    }
}

// A path from nativePath as the program's paths are written (no
// extended-length prefix, forward slashes).
QString fromNative(const std::wstring& path)
{
    QString p = QString::fromStdWString(path);
    if (p.startsWith(QLatin1String("\\\\?\\UNC\\")))
        p = QStringLiteral("\\\\") + p.mid(8);
    else if (p.startsWith(QLatin1String("\\\\?\\")))
        p = p.mid(4);
    return QDir::fromNativeSeparators(p);
}

// The failure of a write to target: the text asking to close the program
// that holds it when it was held, else the system's reason.
Failure writeFailure(const QString& target, DWORD err)
{
    if (isSharingError(err))
        return fail(fileInUseText(target));
    return fail(unableToWriteText(target, systemText(err)));
}

// Puts finished (a whole file beside target) in place of target, waiting a
// moment for held files. On failure the finished file is removed and target
// is as it was, unless target had been moved aside and could not be put
// back: then nothing is removed, and the text says where the old file and
// the new one are.
Result<void> putInPlace(const std::wstring& finished, const QString& target, bool flush)
{
    const QFileInfo fi(target);
    const std::wstring backup =
        nativePath(fi.absolutePath() + QLatin1Char('/') + atomic_parts::backupName(fi.fileName()));
    const Outcome out = replaceWith(finished, nativePath(target), backup, flush);
    if (out.error == 0)
        return {};
    if (!out.targetGone) {
        DeleteFileW(finished.c_str());
        return writeFailure(target, out.error);
    }
    const QString newCopy = displayPath(fromNative(finished));
    const QString where =
        out.oldCopy.empty()
            ? QCoreApplication::translate("Errors", "新写好的文件没能放到原处，现在是 %1，已保留。").arg(newCopy)
            : QCoreApplication::translate("Errors",
                                          "原来的文件没能放回原处，现在是 %1；新写好的文件是 %2。两个文件都已保留。")
                  .arg(displayPath(fromNative(out.oldCopy)), newCopy);
    return fail(writeFailure(target, out.error).text + QLatin1Char(' ') + where);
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
        return fail(unableToWriteText(path, systemText(ERROR_CANT_RESOLVE_FILENAME)));
    if (entryKind(target) == EntryKind::Folder)
        return fail(unableToWriteText(target, QCoreApplication::translate("Errors", "同名的文件夹已存在")));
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
        tmp = nativePath(folder + QLatin1Char('/') + atomic_parts::temporaryName(name));
        h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_HIDDEN | (flush ? FILE_FLAG_WRITE_THROUGH : 0), nullptr);
        err = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return fail(unableToWriteText(target, systemText(err)));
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
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return writeFailure(target, err);
    }
    // The new file is no hidden file once it carries the target's name.
    SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    return putInPlace(tmp, target, flush);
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
        return fail(unableToWriteText(resolved, QCoreApplication::translate("Errors", "同名的文件夹已存在")));
    }
    DWORD err = 0;
    const HANDLE h = CreateFileW(finishedPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h))
        err = GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (err != 0) {
        DeleteFileW(finishedPath.c_str());
        return writeFailure(resolved, err);
    }
    const QFileInfo fi(resolved);
    atomic_parts::removeStaleTemporaries(fi.absolutePath(), fi.fileName(), Qt::CaseInsensitive);
    return putInPlace(finishedPath, resolved, true);
}

Result<void> openRegularFile(QFile* f, const QString& path)
{
    const QString target = resolveCi(path);
    f->setFileName(target);
    const QFileInfo fi(target);
    if (fi.exists() && !fi.isFile())
        return fail(unableToReadText(target, QCoreApplication::translate("Errors", "不是普通文件")));
    // Held by another program: asked again for a while; opened once more
    // when that program has let go meanwhile.
    if (!f->open(QIODevice::ReadOnly)) {
        if (heldByAnotherProgram(target))
            return fail(fileInUseText(target));
        if (!f->open(QIODevice::ReadOnly))
            return fail(unableToReadText(target, f->errorString()));
    }
    return {};
}

} // namespace platform
