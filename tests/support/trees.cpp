/*
 * Reduces a folder tree to a sorted map of comparable entries, then compares two such maps by
 * relative path. Since only the path pairs entries, a renamed file shows as one removal and one
 * addition. Removals and changes come first in the result, additions after them.
 */
#include "trees.h"

#include "core/platform/FileNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TreeSnapshot snapshotTree(const QString& root)
{
    TreeSnapshot snap;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const platform::EntryKind kind = platform::entryKind(path);
        TreeEntry e;
        if (kind == platform::EntryKind::Link) {
            e.kind = 'l';
            e.content = QFileInfo(path).symLinkTarget().toUtf8();
        } else if (kind == platform::EntryKind::Folder) {
            // A folder records nothing but its kind: what changes inside it shows through its own
            // entries.
            e.kind = 'd';
        } else if (kind == platform::EntryKind::File) {
            e.kind = 'f';
            e.size = QFileInfo(path).size();
            QFile f(path);
            QCryptographicHash h(QCryptographicHash::Sha256);
            if (f.open(QIODevice::ReadOnly))
                h.addData(&f);
            e.content = h.result();
        } else {
            // Other kinds are noted without being opened, as reading a named pipe could block.
            e.kind = 'o';
        }
        snap.insert(rel, e);
    }
    return snap;
}

QStringList treeChanges(const TreeSnapshot& before, const TreeSnapshot& after, const QStringList& allowed)
{
    auto isAllowed = [&](const QString& rel) {
        for (const QString& a : allowed) {
            // The added slash keeps the match to whole names: allowing "a/b" covers "a/b" and
            // "a/b/c", but not "a/bc".
            if (rel == a || rel.startsWith(a + QLatin1Char('/')))
                return true;
        }
        return false;
    };
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (isAllowed(it.key()))
            continue;
        if (!after.contains(it.key()))
            out << QStringLiteral("removed: ") + it.key();
        else if (!(after.value(it.key()) == it.value()))
            out << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!isAllowed(it.key()) && !before.contains(it.key()))
            out << QStringLiteral("added: ") + it.key();
    }
    return out;
}
