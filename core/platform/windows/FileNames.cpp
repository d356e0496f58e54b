#include "core/platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace platform {

namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

// The Windows file systems ignore letter case themselves; what is left is to
// give the name as the folder spells it, so that command texts and messages
// name the file as it is on disk.
QString resolveCi(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return path;
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileExW(nativePath(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                      nullptr, 0);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    FindClose(h);
    const QString onDisk = QString::fromWCharArray(found.cFileName);
    if (onDisk == name || onDisk.compare(name, Qt::CaseInsensitive) != 0)
        return path;
    return path.left(path.size() - name.size()) + onDisk;
}

EntryKind entryKind(const QString& path)
{
    if (path.isEmpty())
        return EntryKind::Missing;
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

Result<void> makeNewPrivateFolder(const QString& path)
{
    if (!CreateDirectoryW(nativePath(path).c_str(), nullptr))
        return fail(qt_error_string(int(GetLastError())));
    return {};
}

} // namespace platform
