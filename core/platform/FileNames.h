#pragma once
#include "core/platform/Result.h"

#include <QString>

namespace platform {

// File names in the data folder and the theme folders are matched without
// regard to letter case. Given a path, returns the path of an existing entry
// whose last component matches it in any letter case, spelled as the file
// system has it (where the file system itself ignores letter case, as on
// Windows, that is the spelling on disk; elsewhere the exact spelling is
// preferred); when none exists, returns the path unchanged, so a new file
// takes the spelling the caller gave.
QString resolveCi(const QString& path);

// True when an entry of any letter case exists at the path.
bool existsCi(const QString& path);

// True when a regular file of any letter case exists at the path.
bool fileExistsCi(const QString& path);

// What a path names, the path itself looked at (a link is not followed).
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind entryKind(const QString& path);

// Makes a new folder that only this user can enter (mode 0700 on Linux; on
// Windows the folder takes the user's own temporary folder's access). Fails,
// with the system's reason, when anything already has that name.
Result<void> makeNewPrivateFolder(const QString& path);

} // namespace platform
