#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"

#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

// The parts of atomic files that are the same on every system; replacing and
// opening live in linux/AtomicFile.cpp and windows/AtomicFile.cpp.

namespace platform {

namespace atomic_parts {

QString temporarySuffix()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(chars[QRandomGenerator::global()->bounded(62)]);
    return s;
}

void removeStaleTemporaries(const QString& folder, const QString& name, Qt::CaseSensitivity nameCase)
{
    const QDir dir(folder);
    const QString prefix = QLatin1Char('.') + name + QLatin1Char('.');
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.size() != prefix.size() + 6 || !e.startsWith(prefix, nameCase))
            continue;
        bool suffix = true;
        for (qsizetype i = prefix.size(); i < e.size(); ++i)
            suffix = suffix && e[i].unicode() < 128 && e[i].isLetterOrNumber();
        if (suffix)
            (void)removeFile(dir.filePath(e)); // a leftover that stays is tried again next time
    }
}

} // namespace atomic_parts

Result<void> copyFileAtomic(const QString& src, const QString& dst)
{
    const Result<QByteArray> data = readWholeFile(src, 1ll << 31);
    if (!data)
        return fail(data.error());
    return writeFileAtomic(dst, *data);
}

Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes, bool regularOnly)
{
    QFile f(resolveCi(path));
    if (regularOnly) {
        if (const Result<void> opened = openRegularFile(&f, path); !opened)
            return fail(opened.error());
    } else if (!f.open(QIODevice::ReadOnly)) {
        // Opened once more when the program holding it let go meanwhile.
        if (heldByAnotherProgram(f.fileName()))
            return fail(FileInUseText(f.fileName()));
        if (!f.open(QIODevice::ReadOnly))
            return fail(UnableToReadText(f.fileName(), f.errorString()));
    }
    if (f.size() > maxBytes)
        return fail(TooLargeText(f.fileName()));
    // The size may change after the check (a file still being written) and a
    // device reports none at all, so the read itself stops as soon as more
    // than maxBytes have arrived.
    QByteArray data;
    data.reserve(qsizetype(f.size()) + 1);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = f.read(chunk, sizeof chunk);
        if (n < 0)
            return fail(UnableToReadText(f.fileName(), f.errorString()));
        if (n == 0)
            break;
        if (n > maxBytes - data.size())
            return fail(TooLargeText(f.fileName()));
        data.append(chunk, qsizetype(n));
    }
    return data;
}

} // namespace platform
