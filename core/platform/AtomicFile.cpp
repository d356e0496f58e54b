#include "core/platform/AtomicFile.h"
#include "core/platform/AtomicFileParts.h"

#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// The parts of atomic files that are the same on every system; replacing and
// opening live in linux/AtomicFile.cpp and windows/AtomicFile.cpp.

namespace platform {

namespace atomic_parts {

namespace {

const QLatin1String kTemporaryMarker(".kestovan-tmp-");
const QLatin1String kBackupMarker(".kestovan-old-");
constexpr int kSuffixLength = 6;

// The marker of an entry of this writer's own form beside name (".name" +
// marker + six letters or digits), or an empty string.
QLatin1String markerOf(const QString& entry, const QString& name, Qt::CaseSensitivity nameCase)
{
    const qsizetype stem = 1 + name.size();
    if (!entry.startsWith(QLatin1Char('.')) || entry.mid(1, name.size()).compare(name, nameCase) != 0)
        return {};
    for (const QLatin1String marker : {kTemporaryMarker, kBackupMarker}) {
        if (entry.size() != stem + marker.size() + kSuffixLength || entry.mid(stem, marker.size()) != marker)
            continue;
        for (qsizetype i = entry.size() - kSuffixLength; i < entry.size(); ++i) {
            if (entry[i].unicode() >= 128 || !entry[i].isLetterOrNumber())
                return {};
        }
        return marker;
    }
    return {};
}

} // namespace

QString temporarySuffix()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kSuffixLength; ++i)
        s += QLatin1Char(chars[QRandomGenerator::global()->bounded(62)]);
    return s;
}

QString temporaryName(const QString& name)
{
    return QLatin1Char('.') + name + kTemporaryMarker + temporarySuffix();
}

QString temporaryTemplate(const QString& name)
{
    return QLatin1Char('.') + name + kTemporaryMarker + QStringLiteral("XXXXXX");
}

QString backupName(const QString& name)
{
    return QLatin1Char('.') + name + kBackupMarker + temporarySuffix();
}

void removeStaleTemporaries(const QString& folder, const QString& name, Qt::CaseSensitivity nameCase)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    QStringList backups; // newest first
    for (const QString& e : entries) {
        const QLatin1String marker = markerOf(e, name, nameCase);
        if (marker == kTemporaryMarker)
            (void)removeFile(dir.filePath(e)); // a leftover that stays is tried again next time
        else if (marker == kBackupMarker)
            backups << e;
    }
    if (backups.isEmpty())
        return;
    // An old file moved aside whose new file never took its place: the
    // newest goes back under the name, and the others are of no more use.
    const QString target = resolveCi(dir.filePath(name));
    if (!QFileInfo::exists(target) && !QFile::rename(dir.filePath(backups.constFirst()), target))
        return;
    for (const QString& b : std::as_const(backups))
        (void)removeFile(dir.filePath(b));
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
            return fail(fileInUseText(f.fileName()));
        if (!f.open(QIODevice::ReadOnly))
            return fail(unableToReadText(f.fileName(), f.errorString()));
    }
    if (f.size() > maxBytes)
        return fail(tooLargeText(f.fileName()));
    // The size may change after the check (a file still being written) and a
    // device reports none at all, so the read itself stops as soon as more
    // than maxBytes have arrived.
    QByteArray data;
    data.reserve(qsizetype(f.size()) + 1);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = f.read(chunk, sizeof chunk);
        if (n < 0)
            return fail(unableToReadText(f.fileName(), f.errorString()));
        if (n == 0)
            break;
        if (n > maxBytes - data.size())
            return fail(tooLargeText(f.fileName()));
        data.append(chunk, qsizetype(n));
    }
    return data;
}

} // namespace platform
