#pragma once
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

// The display-free steps of preparing the theme workspace: the reference copy
// defaultDir unpacked from the kit's theme archive, the working copy
// modifyDir made from it.

// Writes the program's resource ":/res/<name>" (name matched without regard to
// letter case) to path, atomically. Fails when the resource is missing or the
// file cannot be written.
platform::Result<void> extractResourceToFile(const QString& resourceName, const QString& path);

// The bytes of the program's resource ":/res/<name>" (name matched without
// regard to letter case). Fails when it is missing or cannot be read.
platform::Result<QByteArray> readResource(const QString& resourceName);

// Copies every entry of the folder matching the pattern (such as "dir/*") into
// destFolder, creating it. Files are replaced (an existing file of any letter
// case is the one replaced), folders are copied with their contents. Stops at
// the first entry that cannot be copied (a link or special file is never
// copied), with a failure naming it; what was copied before stays.
platform::Result<void> copyFolderContents(const QString& sourcePattern, const QString& destFolder);

// Removes a folder and everything below it, entry by entry. An entry that
// cannot be deleted stays, and so do the folders holding it; the failure
// names the first of them. A missing folder is left alone.
platform::Result<void> deleteFolderTree(const QString& folder);

// Moves folder out of the way in one step: it is renamed to a fresh name
// beside it that only this program gives (".<name>-removed-" and twelve
// hexadecimal digits), and the new path is returned. A missing folder gives
// an empty path. Fails, naming the folder and the system's reason, when it
// cannot be renamed (on Windows, a file in it held open by another program,
// named then): the folder is then as it was.
platform::Result<QString> moveFolderAside(const QString& folder);

// Removes the folders that moveFolderAside made beside folder and whose
// removal failed then (a file in them was held). What still cannot be
// removed stays for the next time.
void removeFoldersMovedAside(const QString& folder);

// The size of the file at path (as its folder resolved it, see CaseFolder), or
// 0 when there is none.
quint64 fileSizeOrZero(const QString& path);

// Unpacks the theme archive of the data folder ("MSG.ok" when present, else
// "MSG") into folder: the archive is copied to folder/"MSG", the whole of it
// is checked, its members are extracted in-process (extractCpioArchive) and
// listed into "list.txt" in archive order, and the extracted tree is checked.
// A failure (naming the archive and the reason) when the archive is refused,
// cannot be extracted or the tree check fails; nothing is then left
// extracted.
platform::Result<void> unpackThemeArchive(const QString& folder, const QString& appDataPath);

// The message refusing a theme whose unpacked folder has no "back.jpg": what
// is missing, and the members the archive holds (from its "list.txt").
QString missingBackgroundText(const QString& themeFolder);

// Makes modifyDir; when defaultDir lacks "back.jpg" empties both copies,
// unpacks the archive into defaultDir and copies it to modifyDir; when
// modifyDir lacks "back.jpg" empties it and copies defaultDir again. A
// failure when the unpacking failed or the archive holds no "back.jpg" (the
// theme cannot be edited; modifyDir stays empty), or when a folder cannot be
// made or emptied or a file cannot be copied (naming it; modifyDir is emptied
// again, so the next start copies it whole).
platform::Result<void> prepareWorkspaceFolders(const QString& appDataPath, const QString& defaultDir,
                                               const QString& modifyDir);

// The files a kit's data folder must hold for the editor to start, in the
// order they are checked: "Desk.tmp", "Back.tmp", "gfba", "MENU.LST", "MSG",
// "MYSET".
QStringList requiredKitFiles();

// The required kit files that appDataPath lacks (names matched without regard
// to letter case), in the order of requiredKitFiles; empty for a complete kit.
QStringList missingKitFiles(const QString& appDataPath);
