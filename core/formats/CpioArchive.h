#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Theme archives (cpio) read, checked, extracted and written in-process.
//
// Reading understands old binary headers (either byte order), odc
// ("070707"), newc ("070701") and crc ("070702"). Writing makes the old binary
// format in little-endian order, the one format the boot loader reads.
struct CpioInspection {
    QString format;      // bin, odc, newc or crc
    QStringList members; // member names in archive order, the trailer left out
};

// Refuses an archive with a member that is not a plain file or folder, has
// the set-user or set-group bit, an absolute name, a ".." part, a control
// character, a backslash or ":" (separators on Windows), a part Windows
// cannot hold as named (a device name such as CON or "com1.jpg", a trailing
// dot or space: core/formats/MemberNames.h) or an empty name, a member named
// twice (letter case ignored), a truncated archive, mixed
// formats, a crc member whose data fails its checksum, or a missing trailer;
// the failure says why in the user's language, naming the member, as a
// predicate of the archive (completing "压缩包…" or "The archive ...").
platform::Result<CpioInspection> inspectCpioArchive(const QString& path);

// Extracts the archive into folder (made when missing) once the whole of it
// has passed inspectCpioArchive: folders are made as members need them, files
// are created new (an existing entry is never replaced or followed) with the
// member's permission bits plus read and write for the owner, and nothing is
// written outside folder. Members named like an entry of `reserved` (top
// level, letter case ignored: the archive's own copy, its member list) refuse
// the archive before anything is written. Hard-linked members of newc and crc
// archives (whose data comes with the last link) each become a file of their
// own with that data. The result is the inspection; on failure what was
// extracted may stay (the caller empties the folder), and the text says
// which member failed and why, completing "压缩包…" ("The archive ...").
platform::Result<CpioInspection> extractCpioArchive(const QString& archive, const QString& folder,
                                                    const QStringList& reserved = {});

// Checks an extracted folder: every entry below it (lstat, links not followed)
// is a plain file or folder without the set-user or set-group bit. A failure
// names the entry.
platform::Result<void> checkExtractedTree(const QString& folder);

// One member of an old binary archive, with the header values GNU cpio's
// copy-out takes from the file.
struct CpioBinEntry {
    QByteArray name;  // as listed, without the terminating NUL
    quint32 mode = 0; // type and permission bits as in st_mode
    quint32 uid = 0;
    quint32 gid = 0;
    quint32 nlink = 1;
    qint64 mtime = 0; // seconds since 1970
    quint32 ino = 0;  // the member's number in the archive, shared by hard links
    QByteArray data;  // empty for a folder
};

// The old binary archive of these entries, in their order, byte for byte as
// "cpio -o -H bin --reproducible" writes it on a little-endian machine: per
// member a 26-byte header of 16-bit words (device 0, the entry's number as
// inode, mode, owner, group, link count, rdev 0, the time and the size as
// high word then low word, the name's length with its NUL), the name with
// its NUL and the data, each padded to an even length; then the member
// "TRAILER!!!" (link count 1, all else 0); all padded with zeros to a
// multiple of 512 bytes. Values are cut to the field's 16 or 32 bits as cpio
// cuts them.
QByteArray writeCpioBin(const QList<CpioBinEntry>& entries);

// The entries for the files and folders of folder named by names (relative,
// exactly as listed, "/" between parts), in that order, with their
// permission bits, owner, group, link count, modification time and data as
// the file system gives them. Inodes are numbered from 0 in the order they
// first appear, hard links of one file sharing a number, as cpio's
// --renumber-inodes does. A failure names the member that is missing, is
// not a plain file or folder (a link is refused), cannot be read, or is
// larger than the format's 4 GiB.
platform::Result<QList<CpioBinEntry>> cpioBinEntriesFromFiles(const QString& folder, const QStringList& names);
