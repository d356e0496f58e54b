#include "core/platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString resolveCi(const QString& path)
{
    QFileInfo fi(path);
    if (fi.exists() || fi.isSymLink())
        return path;
    const QString name = fi.fileName();
    if (name.isEmpty())
        return path;
    QDir dir = fi.dir();
    if (!dir.exists())
        return path;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return path;
}

bool existsCi(const QString& path)
{
    return QFileInfo::exists(resolveCi(path));
}

bool fileExistsCi(const QString& path)
{
    return QFileInfo(resolveCi(path)).isFile();
}

} // namespace platform
