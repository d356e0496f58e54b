#pragma once
#include <QString>

// Pieces of the atomic replacement that every system's writer shares
// (linux/AtomicFile.cpp, windows/AtomicFile.cpp).
namespace platform::atomic_parts {

// Six characters of the kind mkstemp uses.
QString temporarySuffix();

// The hidden names this writer gives the files beside a file called name,
// and no one else: ".name.kestovan-tmp-XXXXXX" for the finished new file on
// its way to name, ".name.kestovan-old-XXXXXX" for the old file while the new
// one takes its place (Windows), XXXXXX six letters or digits.
// temporaryTemplate ends in the six X that mkstemp fills in.
QString temporaryName(const QString& name);
QString temporaryTemplate(const QString& name);
QString backupName(const QString& name);

// Clears up what an earlier replacement of name that never ended (the
// program was killed, the machine stopped, or a file was held too long) left
// beside it, the name compared with the file system's letter-case rule: its
// temporary files are removed; an old file it had moved aside is removed
// when name exists again, and put back as name when name is missing. Files
// of any other form (a user's ".MENU.LST.backup") are left alone.
void removeStaleTemporaries(const QString& folder, const QString& name, Qt::CaseSensitivity nameCase);

} // namespace platform::atomic_parts
