/*
 * Adjusts how paths are spelled by string work alone; only the temporary folder is asked of Qt,
 * and no path is checked for existence.
 */
#include "core/platform/Paths.h"

#include <QDir>

namespace platform {

QString tempFolder()
{
    return withoutSlash(QDir::tempPath());
}

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString withoutSlash(const QString& path)
{
    // A lone "/" has size 1 and stays; "/tmp//" loses one slash and becomes "/tmp/".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

} // namespace platform
