#include "core/platform/Paths.h"

#include <QDir>

namespace platform {

QString userDataFolder()
{
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return withoutSlash(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return {};
    return withoutSlash(home) + QStringLiteral("/.local/share");
}

QString tempFolder()
{
    return withoutSlash(QDir::tempPath());
}

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString withoutSlash(const QString& path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

} // namespace platform
