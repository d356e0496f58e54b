#pragma once
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <string>

#include <windows.h>

namespace platform {

// A path as the wide system calls take it: backslashes, and from the length
// of a folder name's limit (MAX_PATH less 12) on, the extended-length form
// ("\\?\C:\...", "\\?\UNC\server\share\..."), which every Windows takes at
// any length without the system-wide long-path setting. That form is not
// cleaned by the system, so the path is made absolute and clean first.
inline std::wstring nativePath(const QString& path)
{
    QString native = QDir::toNativeSeparators(path);
    if (native.size() >= MAX_PATH - 12 && !native.startsWith(QLatin1String("\\\\?\\"))) {
        const QString clean = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        native = clean.startsWith(QLatin1String("\\\\")) ? QStringLiteral("\\\\?\\UNC\\") + clean.mid(2)
                                                         : QStringLiteral("\\\\?\\") + clean;
    }
    return native.toStdWString();
}

// True for the errors of a file another program holds open without sharing
// it: opening or replacing it is refused until that program lets go.
inline bool isSharingError(DWORD err)
{
    return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
}

// True when opening the file at native (an extended-length or plain wide
// path) for reading, sharing everything, is refused for sharing: another
// program holds it open without sharing it (or locks it).
inline bool openRefusedBySharing(const std::wstring& native)
{
    const HANDLE h = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return isSharingError(GetLastError());
}

} // namespace platform
