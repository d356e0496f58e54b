#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// File names in the data folder and the theme folders are matched without
// regard to letter case. Given a path, returns the path of an existing entry
// whose last component matches it in any letter case, spelled as the
// folder's listing has it (the exact spelling preferred where the listing
// holds several); when none exists, returns the path unchanged, so a new file
// takes the spelling the caller gave.
QString resolveCi(const QString& path);

// The entries of path's folder whose names equal path's last part without
// regard to letter case, as the folder's listing spells them (the exact
// spelling first), as paths in that folder. Empty when there is none or the
// folder cannot be listed. A lookup of a name cannot stand in for this: where
// the file system ignores letter case (FAT under Linux, Windows), every
// spelling of a name is found, spelled as asked.
QStringList spellingsOf(const QString& path);

// Removes every other spelling of path's name in its folder (spellingsOf)
// that is a file of its own: an entry that is the same file as path (the same
// identity, see EntryStatus) is never removed, nor is anything when path's
// identity is unknown. On a file system that ignores letter case, a rename or
// copy over an existing file keeps that file's spelling: the listing then
// shows the file just written under another spelling. Folders stay.
void removeOtherSpellings(const QString& path);

// True when an entry of any letter case exists at the path.
bool existsCi(const QString& path);

// True when a regular file of any letter case exists at the path.
bool fileExistsCi(const QString& path);

// What a path names, the path itself looked at (a link is not followed).
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind entryKind(const QString& path);

// What a Windows reparse point with the given tag is. The name surrogates
// (symbolic links, junctions, mount points: the tags with bit 29 set, as
// IsReparseTagNameSurrogate reads them) name another entry and are links, and
// so is a tag that could not be read (0); a Unix socket is Other. Every other
// tag marks a file or folder of its own that a file system filter serves
// (cloud files such as a synced Documents or Desktop folder's placeholders,
// deduplicated and compressed files, app execution aliases): File, or Folder
// when folder is set. A plain function of the numbers, so every system's
// tests can check it; the Windows entry checks use it.
EntryKind reparsePointKind(quint32 tag, bool folder);

// Makes a new folder that only this user can enter (mode 0700 on Linux; on
// Windows the folder takes the user's own temporary folder's access). Fails,
// with the system's reason, when anything already has that name.
Result<void> makeNewPrivateFolder(const QString& path);

// What the system keeps of an entry, the path itself looked at (a link is not
// followed).
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    // The permission bits with set-user, set-group and sticky (07777). Windows
    // keeps no modes: files are 0644 (0444 when read-only), folders 0755.
    quint32 permissions = 0;
    quint64 links = 1; // names the file has (hard links)
    // Equal for two paths of one file (device and inode; volume and file
    // index); empty when unknown.
    QByteArray identity;
};
EntryStatus entryStatus(const QString& path);

// Removes the file or link at path (a link itself, never what it names; never
// a folder). Nothing there counts as removed. A failure names the file and
// the system's reason.
Result<void> removeFile(const QString& path);

// Removes path with everything below it: a folder and its contents, a file or
// a link (links are removed, never followed). Nothing there counts as
// removed. A failure names the first entry that stayed.
Result<void> removeTree(const QString& path);

// Gives the owner read and write access to every entry at and below folder
// (and search access to folders), links not followed, so a tree extracted
// with any modes can be edited, copied and removed (on Windows the
// read-only attribute goes). Entries that cannot be changed are left as they
// are: the steps that need them say so.
void grantOwnerAccess(const QString& folder);

// True while another program holds the file open without sharing it (on
// Windows; never on Linux, whose files are not locked against opening). Asks
// again for a short, bounded time before it says so, so a scan that ends in a
// moment does not stop anything.
bool heldByAnotherProgram(const QString& path);

} // namespace platform

namespace platform {

// Gives the file or folder at from the name to, in the same folder, in one
// step (a folder is renamed with everything in it). Fails, with the system's
// reason, when anything has the name to already or when the entry cannot be
// renamed; the entry then stays as it was. On Windows a folder holding a
// file that another program keeps open cannot be renamed: that is asked
// again for a short, bounded time, as heldByAnotherProgram does.
Result<void> renameEntry(const QString& from, const QString& to);

} // namespace platform
