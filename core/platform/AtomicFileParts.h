#pragma once
#include <QString>

// Pieces of the atomic replacement that every system's writer shares
// (linux/AtomicFile.cpp, windows/AtomicFile.cpp).
namespace platform::atomic_parts {

// Six characters of the kind mkstemp uses, for ".name.XXXXXX" beside a file.
QString temporarySuffix();

// Removes the temporary files of an earlier replacement of name that never
// ended (the program was killed or the machine stopped): ".name.XXXXXX"
// beside it, the name compared with the file system's letter-case rule.
void removeStaleTemporaries(const QString& folder, const QString& name, Qt::CaseSensitivity nameCase);

} // namespace platform::atomic_parts
