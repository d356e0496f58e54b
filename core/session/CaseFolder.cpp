/*
 * Turns member names into paths on disk, with hasFile building on the path file returns.
 */
#include "core/session/CaseFolder.h"

#include "core/platform/FileNames.h"
#include "core/platform/Paths.h"

#include <QFileInfo>

CaseFolder::CaseFolder(const QString& path)
    : m_path(platform::withoutSlash(path))
{
}

QString CaseFolder::file(const QString& name) const
{
    QString path = m_path;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // Each part is looked up under the path resolved so far, so a folder's spelling on disk
        // carries down.
        path = platform::resolveCi(path + part);
    }
    return path;
}

bool CaseFolder::hasFile(const QString& name) const
{
    return QFileInfo(file(name)).isFile();
}
