#pragma once
#include <QString>
#include <QStringList>

// Reads the member headers of a theme archive before cpio is allowed to
// extract it. Old binary (either byte order), odc ("070707"), newc ("070701")
// and crc ("070702") headers are understood.
struct CpioInspection {
    bool ok = false;
    QString error;      // why the archive was refused, naming the member
    QString format;     // the name cpio's -H option takes: bin, odc, newc or crc
    QStringList members; // member names in archive order, the trailer left out
};

// Refuses (ok false) an archive with a member that is not a plain file or
// folder, has the set-user or set-group bit, an absolute name, a ".." part, a
// control character or an empty name, a member named twice (letter case
// ignored), a truncated archive, mixed formats or a missing trailer.
CpioInspection InspectCpioArchive(const QString& path);

// Checks an extracted folder: every entry below it (lstat, links not followed)
// is a plain file or folder without the set-user or set-group bit. On failure
// *error names the entry.
bool CheckExtractedTree(const QString& folder, QString* error);
