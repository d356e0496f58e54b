#include "core/platform/DeletePath.h"

#include "core/platform/FileNames.h"
#include "core/platform/Log.h"

#include <QDir>
#include <QRegularExpression>

namespace {

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

bool removeEntry(const QString& path)
{
    const platform::Result<void> removed = platform::removeTree(path);
    if (!removed)
        qCDebug(lcTrace) << "cannot delete" << removed.error();
    return removed.ok();
}

} // namespace

bool deletePath(const QString& path)
{
    QString p = path;
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty() || p == QStringLiteral("/"))
        return false;

    const int slash = p.lastIndexOf(QLatin1Char('/'));
    const QString name = slash >= 0 ? p.mid(slash + 1) : p;
    if (hasWildcard(name)) {
        const QString folder = slash > 0 ? p.left(slash) : (slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
        const QDir dir(folder);
        if (folder == QStringLiteral("/") || !dir.exists())
            return false;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name),
                                    QRegularExpression::CaseInsensitiveOption);
        bool ok = true;
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (re.match(e).hasMatch())
                ok = removeEntry(dir.filePath(e)) && ok;
        }
        return ok;
    }

    const QString target = platform::resolveCi(p);
    if (platform::entryKind(target) == platform::EntryKind::Missing)
        return false;
    return removeEntry(target);
}
