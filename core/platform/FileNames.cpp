#include "core/platform/FileNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace platform {

QStringList spellingsOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // The folder part as given (a relative path stays relative).
    const QString folder = path.left(path.size() - name.size());
    QStringList found;
    QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString e = it.fileName();
        if (e == name)
            found.prepend(folder + e);
        else if (e.compare(name, Qt::CaseInsensitive) == 0)
            found.append(folder + e);
    }
    return found;
}

void removeOtherSpellings(const QString& path)
{
    const QByteArray identity = entryStatus(path).identity;
    if (identity.isEmpty())
        return;
    for (const QString& other : spellingsOf(path)) {
        if (other == path)
            continue;
        const EntryStatus status = entryStatus(other);
        if (status.kind == EntryKind::Folder || status.identity.isEmpty() || status.identity == identity)
            continue;
        (void)removeFile(other); // the spelling on disk stays readable either way
    }
}

bool existsCi(const QString& path)
{
    return QFileInfo::exists(resolveCi(path));
}

bool fileExistsCi(const QString& path)
{
    return QFileInfo(resolveCi(path)).isFile();
}

EntryKind reparsePointKind(quint32 tag, bool folder)
{
    constexpr quint32 nameSurrogate = 0x20000000;
    constexpr quint32 unixSocket = 0x80000023; // IO_REPARSE_TAG_AF_UNIX
    if (tag == 0 || (tag & nameSurrogate))
        return EntryKind::Link;
    if (tag == unixSocket)
        return EntryKind::Other;
    return folder ? EntryKind::Folder : EntryKind::File;
}

} // namespace platform
