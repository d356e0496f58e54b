#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Snapshots of whole folder trees, to show that nothing outside an intended
// folder changed. Built on both systems.

// One entry of a tree: its kind, size, and its content (a digest for files,
// the target for links).
struct TreeEntry {
    char kind = '?'; // 'f' file, 'd' folder, 'l' link, 'o' anything else
    qint64 size = 0;
    QByteArray content;
    bool operator==(const TreeEntry& o) const
    {
        return kind == o.kind && size == o.size && content == o.content;
    }
};
using TreeSnapshot = QMap<QString, TreeEntry>; // path relative to the root

// Every entry below root (links not followed).
TreeSnapshot snapshotTree(const QString& root);

// Entries added, removed or changed between two snapshots, except those at or
// below one of the allowed relative paths; each line names the entry.
QStringList treeChanges(const TreeSnapshot& before, const TreeSnapshot& after,
                        const QStringList& allowed = QStringList());
