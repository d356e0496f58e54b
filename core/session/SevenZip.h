#pragma once
#include "core/platform/Result.h"

#include <QString>

// True when the file can be read and begins with the 7-Zip signature
// 37 7A BC AF 27 1C.
bool isSevenZipArchive(const QString& file);

// Extracts a password-protected 7-Zip archive into destFolder with the 7zz
// program (found beside this program or on PATH). The password is handed to
// 7zz on its standard input, never on its command line. The listing is checked
// first: an item with an absolute name, a ".." part, a part Windows cannot
// hold as named (the theme archive's rule, core/formats/MemberNames.h), or
// that is a link or anything but a plain file or folder is refused before
// anything is written.
// After extraction every entry below destFolder must be a plain file or
// folder. A failure carries 7-Zip's own message or ours; its text is empty
// when the file is missing or no 7-Zip archive.
platform::Result<void> extractArchive(const QString& archive, const QString& destFolder, const QString& password);
