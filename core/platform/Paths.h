#pragma once
#include <QString>

namespace platform {

// The user's roaming data folder: $XDG_DATA_HOME, else $HOME/.local/share.
// No trailing separator; empty when neither can be found.
QString userDataFolder();

// The folder for temporary files (honours TMPDIR). No trailing separator.
QString tempFolder();

// Appends "/" when the path does not end with one.
QString withSlash(const QString& path);

// Removes one trailing "/" (but keeps a bare "/").
QString withoutSlash(const QString& path);

} // namespace platform
