#pragma once
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

// Reads the member headers of a theme archive before cpio is allowed to
// extract it. Old binary (either byte order), odc ("070707"), newc ("070701")
// and crc ("070702") headers are understood.
struct CpioInspection {
    QString format;     // the name cpio's -H option takes: bin, odc, newc or crc
    QStringList members; // member names in archive order, the trailer left out
};

// Refuses an archive with a member that is not a plain file or folder, has
// the set-user or set-group bit, an absolute name, a ".." part, a control
// character or an empty name, a member named twice (letter case ignored), a
// truncated archive, mixed formats or a missing trailer; the failure says
// why (completing "The archive ...", naming the member).
platform::Result<CpioInspection> InspectCpioArchive(const QString& path);

// Checks an extracted folder: every entry below it (lstat, links not followed)
// is a plain file or folder without the set-user or set-group bit. A failure
// names the entry.
platform::Result<void> CheckExtractedTree(const QString& folder);
