/*
 * Hands both arguments to makeUniqueTempFile and returns its answer unchanged.
 */
#include "core/platform/TempFileName.h"

#include "core/platform/Paths.h"

QString makeTempFileName(const QString& prefix, bool keep)
{
    return platform::makeUniqueTempFile(prefix, keep);
}
