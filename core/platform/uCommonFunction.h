#pragma once
#include <QString>

// Helpers for temporary names, deleting files and the well-known folders.
// They keep no state. Outside programs run through core/platform/Process.h.

// Makes a unique file name in the temporary folder, as the system makes them
// (platform::makeUniqueTempFile): a name starting with prefix. The file is created to reserve the name and
// deleted again when keep is false. Empty text when no name could be made.
QString MakeTempFileName(const QString& prefix, bool keep);

// Deletes silently and permanently. "folder/*" (or another wildcard in the
// last part) deletes the matching entries and keeps the folder; "folder/" and
// "folder" remove the folder with everything in it; a file path deletes the
// file. Links are removed, never followed. True when everything named was
// removed.
bool ShellDelete(const QString& path);

// 26: the user's data folder; 20: the system fonts folder. Otherwise empty.
// No trailing separator.
QString GetSpecialFolderPath(int csidl);
