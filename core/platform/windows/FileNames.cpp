#include "core/platform/FileNames.h"

#include "core/platform/Errors.h"
#include "core/platform/windows/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <windows.h>

namespace platform {

// The Windows file systems ignore letter case themselves; what is left is to
// give the name as the folder spells it, so that command texts and messages
// name the file as it is on disk.
QString resolveCi(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    // A path ending in a slash has no last part to look up, and a wildcard would make the search
    // below match some other entry.
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return path;
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileExW(nativePath(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                      nullptr, 0);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    FindClose(h);
    const QString onDisk = QString::fromWCharArray(found.cFileName);
    // The search also matches short names: PROGRA~1 may find "Program Files", which differs in
    // more than case, so the path stays as it was given.
    if (onDisk == name || onDisk.compare(name, Qt::CaseInsensitive) != 0)
        return path;
    // Only the last part is respelled: for C:/Data/readme.TXT the last 10 characters give way to
    // README.txt from the disk, while C:/Data/ stays as typed.
    return path.left(path.size() - name.size()) + onDisk;
}

namespace {

// The reparse tag of the entry at native, read through a handle that asks for
// no access and does not follow the reparse point (a cloud file is not
// fetched for it, a file held by another program still answers); 0 when it
// cannot be read.
DWORD reparseTag(const std::wstring& native)
{
    const HANDLE h = CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    FILE_ATTRIBUTE_TAG_INFO info{};
    const bool read = GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info);
    CloseHandle(h);
    return read ? info.ReparseTag : 0;
}

// The kind of a reparse point (Link, Other, or the File or Folder it is
// itself, reparsePointKind); File for an entry that is none.
EntryKind reparseKind(const std::wstring& native, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return EntryKind::File;
    return reparsePointKind(reparseTag(native), attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True for a link: a reparse point that names another entry.
bool isLink(const std::wstring& native, DWORD attributes)
{
    return reparseKind(native, attributes) == EntryKind::Link;
}

} // namespace

EntryKind entryKind(const QString& path)
{
    if (path.isEmpty())
        return EntryKind::Missing;
    const std::wstring native = nativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Missing;
    if (const EntryKind kind = reparseKind(native, attributes); kind == EntryKind::Link || kind == EntryKind::Other)
        return kind;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

Result<void> makeNewPrivateFolder(const QString& path)
{
    // Makes the last folder only and fails when the name is already taken, so success means that
    // this very call created it.
    if (!CreateDirectoryW(nativePath(path).c_str(), nullptr))
        return fail(qt_error_string(int(GetLastError())));
    return {};
}

EntryStatus entryStatus(const QString& path)
{
    EntryStatus status;
    status.kind = entryKind(path);
    if (status.kind == EntryKind::Missing)
        return status;
    const std::wstring native = nativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // Unix-style permission bits derived from the read-only flag alone; access lists play no part.
    if (status.kind == EntryKind::Folder)
        status.permissions = readOnly ? 0555 : 0755;
    else
        status.permissions = readOnly ? 0444 : 0644;
    // The names and the identity of the file come from a handle that asks for
    // no access (so a file held by another program still answers) and does not
    // follow a link.
    const HANDLE h = CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(h, &info)) {
            status.links = info.nNumberOfLinks;
            // Volume serial and 64-bit file index as text: serial 10 with index parts 1 and 5
            // gives "10:4294967301". Hard links to one file share it.
            status.identity = QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':'
                              + QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
        }
        CloseHandle(h);
    }
    return status;
}

Result<void> removeFile(const QString& path)
{
    const std::wstring native = nativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(native.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    // A link to a folder is a folder entry of its own: removed as one, what it
    // names stays.
    const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) && isLink(native, attributes);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY && !folderLink)
        return fail(unableToRemoveText(path, qt_error_string(int(ERROR_DIRECTORY))));
    if (folderLink ? RemoveDirectoryW(native.c_str()) : DeleteFileW(native.c_str()))
        return {};
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
        return {};
    if (isSharingError(err) || err == ERROR_ACCESS_DENIED) {
        if (heldByAnotherProgram(path))
            return fail(fileInUseText(path));
        if (DeleteFileW(native.c_str()))
            return {};
    }
    return fail(unableToRemoveText(path, qt_error_string(int(err))));
}

Result<void> removeTree(const QString& path)
{
    const std::wstring native = nativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || isLink(native, attributes))
        return removeFile(path);
    Result<void> result;
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        Result<void> removed = removeTree(path + QLatin1Char('/') + e);
        if (!removed && result)
            result = std::move(removed);
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(native.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!RemoveDirectoryW(native.c_str()) && result)
        return fail(unableToRemoveText(path, qt_error_string(int(GetLastError()))));
    return result;
}

void grantOwnerAccess(const QString& folder)
{
    const std::wstring native = nativePath(folder);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || isLink(native, attributes))
        return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(native.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        grantOwnerAccess(folder + QLatin1Char('/') + e);
}

bool heldByAnotherProgram(const QString& path)
{
    // Opened for reading and writing while sharing everything: only an open
    // that shares nothing (or locks the file) refuses it. Asked again every
    // 100 ms for up to three seconds.
    const std::wstring native = nativePath(path);
    for (int attempt = 0;; ++attempt) {
        // A missing file, or one refused for another reason than sharing, counts as not held and
        // ends the wait at once.
        if (!openRefusedBySharing(native))
            return false;
        if (attempt >= 30)
            return true;
        QThread::msleep(100);
    }
}

} // namespace platform

namespace platform {

Result<void> renameEntry(const QString& from, const QString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    // A folder with a file held open in it (or a file held itself) answers
    // with a sharing or access error while the other program holds it:
    // asked again every 100 ms for up to three seconds.
    const std::wstring source = nativePath(from);
    const std::wstring target = nativePath(to);
    DWORD err = ERROR_SUCCESS;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), 0))
            return {};
        err = GetLastError();
        if ((!isSharingError(err) && err != ERROR_ACCESS_DENIED) || attempt >= 30)
            break;
        QThread::msleep(100);
    }
    return fail(qt_error_string(int(err)));
}

} // namespace platform
