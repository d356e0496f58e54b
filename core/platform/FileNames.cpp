/*
 * Existence checks that ignore letter case by passing the path through resolveCi first.
 */
#include "core/platform/FileNames.h"

#include <QFileInfo>

namespace platform {

bool existsCi(const QString& path)
{
    return QFileInfo::exists(resolveCi(path));
}

bool fileExistsCi(const QString& path)
{
    return QFileInfo(resolveCi(path)).isFile();
}

} // namespace platform
