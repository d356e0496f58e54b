#include "core/platform/FileAttributes.h"

#include "core/platform/Log.h"

#include <QFile>
#include <QFileInfo>

void clearFileAttributes(const QString& fileName, int bits)
{
    if (!(bits & 1))
        return;
    const QString& path = fileName;
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isSymLink() || !fi.isFile())
        return;
    const QFileDevice::Permissions perms = QFile::permissions(path);
    if (!(perms & QFileDevice::WriteOwner)) {
        if (!QFile::setPermissions(path, perms | QFileDevice::WriteOwner))
            qCDebug(lcTrace) << "ClearFileAttributes: cannot make" << path << "writable";
    }
}
