#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at path (resolved without regard to letter case) with
// data: written to a unique file beside it, flushed to disk, renamed over the
// target, and the folder flushed. A crash or a full disk leaves the old file
// whole. The new file keeps the permissions of the old one (0644 when new).
// On failure returns false, leaves the target as it was and puts a readable
// reason (naming the file) into *error.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies src over dst in the same atomic way. A missing source returns false
// without touching dst.
bool copyFileAtomic(const QString& src, const QString& dst, QString* error = nullptr);

// Reads a whole file (resolved without regard to letter case). Returns false
// when it cannot be opened or is larger than maxBytes.
bool readWholeFile(const QString& path, QByteArray* out, qint64 maxBytes = 256ll * 1024 * 1024,
                   QString* error = nullptr);

} // namespace platform
