#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

// The file a path finally names: a symbolic link in its last part is
// followed, link after link (a relative target counts from the link's
// folder), to a path that is no link; that path need not exist. A path that
// is no link comes back as it is. Empty when the chain is longer than 40
// links (a loop).
QString followLinks(const QString& path);

// Replaces the file at path (resolved without regard to letter case) with
// data. A symbolic link is written through: its final target (followLinks)
// is the file replaced, and the link stays. The data is written to a file
// without a name in the target's folder (a unique hidden file beside it
// where the file system has no unnamed files), flushed to disk,
// given a unique hidden name beside the target, renamed over the target, and
// the folder flushed. A crash or a full disk leaves the old file whole and,
// but for a moment between the naming and the rename, no partial file behind;
// the hidden files of this writer's own form (".name.kestovan-tmp-XXXXXX",
// and on Windows the old file moved aside, ".name.kestovan-old-XXXXXX") that
// such a moment left are cleared up by the next replacement of the same file
// (atomic_parts::removeStaleTemporaries), and nothing else beside it is
// touched. The new file keeps the permissions of the old one (0644 when new).
// On failure the target is as it was and the result says why, naming the
// file. The one exception is on Windows, where the system's replace moves the
// target aside before the new file takes its name: when neither the new file
// nor the old one can then be put under the name (both held by other
// programs), both stay in the folder, and the result names them.
// With flush false the data and the folder are not flushed to disk: still an
// all-or-nothing replacement for the running program, for working files in
// the private temporary folder that do not outlive the run.
Result<void> writeFileAtomic(const QString& path, const QByteArray& data, bool flush = true);

// Puts a finished file (written beside the target by an outside program) in
// place of the file at path in the same atomic way: the file is flushed to
// disk, renamed over the target, and the folder flushed. Where path is a
// symbolic link, its final target is replaced by a copy of the data and the
// link stays. The finished file is gone afterwards, whether or not the
// replacement succeeded; on failure the target is as it was, with the same
// exception as writeFileAtomic (the finished file then stays, and the result
// says where it and the old file are).
Result<void> moveFileAtomic(const QString& finished, const QString& path);

// Copies src over dst in the same atomic way. A missing source is a failure
// that leaves dst untouched.
Result<void> copyFileAtomic(const QString& src, const QString& dst);

// Reads a whole file (resolved without regard to letter case). A failure when
// it cannot be opened or is larger than maxBytes. With regularOnly, a path
// that leads to anything but a regular file (a named pipe, a device) is
// refused without waiting on it.
Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes = 256ll * 1024 * 1024,
                                 bool regularOnly = false);

// Opens a regular file for reading into *f (resolved without regard to letter
// case). A named pipe, a device or a folder is refused at once: the open does
// not block on a pipe nobody writes to. A failure names the file.
Result<void> openRegularFile(QFile* f, const QString& path);

} // namespace platform
