/*
 * Prepares the folders the editor works in: a reference copy unpacked from the theme archive and a
 * working copy made from it. A back.jpg in a folder marks it as filled, so preparation unpacks or
 * copies where that file is missing and empties a folder whose filling failed, letting the next
 * start try again. Deletion is split in two for folders that must vanish at once: they are renamed
 * beside their old place and removed then or at a later start. The remaining functions read
 * built-in resources, check the kit's files and build the texts for refusals.
 */
#include "core/session/Workspace.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/formats/CpioArchive.h"
#include "core/session/CaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Hidden and system entries are included because a folder can be removed only when nothing is left
// in it, and an entry overlooked here would also be missing from a copy.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Removes every entry of folder except the one named keep.
platform::Result<void> emptyFolderExcept(const QString& folder, const QString& keep)
{
    // Goes on after a failure so that as much as possible is removed, and reports the first
    // failure. The name keep is compared exactly, letter case included; an empty keep spares
    // nothing, as no entry has an empty name.
    platform::Result<void> result;
    for (const QString& e : folderEntries(folder)) {
        if (e == keep)
            continue;
        platform::Result<void> removed = platform::removeTree(folder + QLatin1Char('/') + e);
        if (!removed && result)
            result = std::move(removed);
    }
    return result;
}

// Makes folder (with the folders above it) when it is missing.
platform::Result<void> makeFolder(const QString& folder)
{
    if (platform::entryKind(folder) == platform::EntryKind::Folder || QDir().mkpath(folder))
        return {};
    return platform::fail(cannotCreateFolderText(folder));
}

// The names moveFolderAside gives a folder called name: ".<name>-removed-"
// and twelve hexadecimal digits. No user names a folder so, and no other
// part of the program does.
QString asideName(const QString& name)
{
    // The mask keeps 48 bits, which is twelve hexadecimal digits. Smaller numbers are padded with
    // zeros: 0x1a becomes "00000000001a", so the name has the fixed length asidePattern expects.
    const quint64 digits = QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull;
    return QLatin1Char('.') + name + QStringLiteral("-removed-")
           + QString::number(digits, 16).rightJustified(12, QLatin1Char('0'));
}

// Must stay in step with asideName; a name this pattern does not match would never be cleaned up.
// The folder's name is escaped because a dot in it would otherwise match any character, and the
// anchors keep longer names out.
QRegularExpression asidePattern(const QString& name)
{
    return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(name)
                                  + QStringLiteral("-removed-[0-9a-f]{12}$"),
                              QRegularExpression::CaseInsensitiveOption);
}

// The first file below folder that another program holds open (only Windows
// has such files), or an empty text.
QString heldFileBelow(const QString& folder)
{
    // Used to explain a failed rename, after the fact. Links are left out, so the search stays
    // with the files that really lie below folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (platform::heldByAnotherProgram(file))
            return file;
    }
    return {};
}

} // namespace

// Resource paths in Qt are case-sensitive, so the list is searched for the name without regard to
// case and the file is opened under the spelling found.
platform::Result<QByteArray> readResource(const QString& resourceName)
{
    const QDir res(QStringLiteral(":/res"));
    QString found;
    for (const QString& e : res.entryList(QDir::Files)) {
        if (e.compare(resourceName, Qt::CaseInsensitive) == 0) {
            found = e;
            break;
        }
    }
    if (found.isEmpty())
        return platform::fail(QCoreApplication::translate("Workspace", "程序资源“%1”缺失。").arg(resourceName));
    QFile f(res.filePath(found));
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(QCoreApplication::translate("Workspace", "无法读取程序资源“%1”。").arg(resourceName));
    return f.readAll();
}

platform::Result<void> extractResourceToFile(const QString& resourceName, const QString& path)
{
    // The resource is read in full first, so a missing one leaves the file at path untouched.
    const platform::Result<QByteArray> bytes = readResource(resourceName);
    if (!bytes)
        return platform::fail(bytes.error());
    return platform::writeFileAtomic(path, *bytes);
}

platform::Result<void> copyFolderContents(const QString& sourcePattern, const QString& destFolder)
{
    const int slash = sourcePattern.lastIndexOf(QLatin1Char('/'));
    const QString srcFolder = slash > 0 ? sourcePattern.left(slash) : QStringLiteral(".");
    const QString pattern = slash >= 0 ? sourcePattern.mid(slash + 1) : sourcePattern;
    const QString dest = platform::withoutSlash(destFolder);
    if (platform::entryKind(srcFolder) != platform::EntryKind::Folder)
        return platform::fail(QCoreApplication::translate("Workspace", "找不到文件夹 %1。").arg(platform::displayPath(srcFolder)));
    if (platform::Result<void> made = makeFolder(dest); !made)
        return made;
    // The expression made from a wildcard is anchored, so it has to match the whole name. An empty
    // pattern, from a source that ends with a slash, means every entry.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.isEmpty()
                                                                                    ? QStringLiteral("*")
                                                                                    : pattern),
                                QRegularExpression::CaseInsensitiveOption);
    // The first failure ends the copy and leaves what was copied so far; a caller that needs all
    // or nothing has to empty the destination itself.
    for (const QString& e : folderEntries(srcFolder)) {
        if (!re.match(e).hasMatch())
            continue;
        const QString src = srcFolder + QLatin1Char('/') + e;
        // The target's name is resolved by its folder, so a file already there in another letter
        // case is meant to be replaced and not joined by a second spelling.
        const QString dst = CaseFolder(dest).file(e);
        const platform::EntryKind kind = platform::entryKind(src);
        if (kind == platform::EntryKind::Folder) {
            // Subfolders are copied whole: the caller's pattern selects entries at the top level
            // and is not passed down.
            if (platform::Result<void> copied = copyFolderContents(src + QStringLiteral("/*"), dst); !copied)
                return copied;
        } else if (kind == platform::EntryKind::File) {
            if (const platform::Result<void> copied = platform::copyFileAtomic(src, dst); !copied)
                return platform::fail(copied.error());
        } else {
            // Links and special files are never copied.
            return platform::fail(QCoreApplication::translate("Workspace", "%1 不是普通文件或文件夹，没有复制。")
                                      .arg(platform::displayPath(src)));
        }
    }
    return {};
}

platform::Result<void> deleteFolderTree(const QString& folder)
{
    const QString root = platform::withoutSlash(folder);
    const platform::EntryKind kind = platform::entryKind(root);
    // An empty path or a missing folder counts as already deleted, so repeating a deletion is not
    // an error.
    if (root.isEmpty() || kind == platform::EntryKind::Missing)
        return {};
    // Anything that is not a folder is removed as a single entry, so its target is not walked when
    // it is a link.
    if (kind != platform::EntryKind::Folder)
        return platform::removeFile(root);
    // Keeps deleting after a failure, so one file that cannot be removed does not hold back its
    // neighbours. The first failure is the one reported.
    platform::Result<void> result;
    for (const QString& e : folderEntries(root)) {
        const QString p = root + QLatin1Char('/') + e;
        platform::Result<void> removed = platform::entryKind(p) == platform::EntryKind::Folder ? deleteFolderTree(p)
                                                                                              : platform::removeFile(p);
        if (!removed && result)
            result = std::move(removed);
    }
    // With something left inside, removing the folder would fail too, and that message would hide
    // the real cause.
    if (!result)
        return result;
    // rmdir removes only an empty folder, so an entry that appeared after the listing was taken
    // makes this fail and is not deleted unseen.
    if (!QDir().rmdir(root))
        return platform::fail(unableToRemoveText(root, QCoreApplication::translate("Workspace", "文件夹没有清空")));
    return {};
}

platform::Result<QString> moveFolderAside(const QString& folder)
{
    const QString root = platform::withoutSlash(folder);
    // An empty path inside a successful result means there was nothing to move; callers have to
    // tell it from the path of a moved folder.
    if (platform::entryKind(root) == platform::EntryKind::Missing)
        return QString();
    const QFileInfo info(root);
    // The new name lies in the same parent folder, so the move is a plain rename that takes the
    // whole tree in one step and copies nothing.
    const QString parent = info.path() + QLatin1Char('/');
    platform::Result<void> moved;
    // A fresh name is taken each time: should one exist already, another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString aside = parent + asideName(info.fileName());
        moved = platform::renameEntry(root, aside);
        if (moved)
            return aside;
        // If nothing exists under the new name, a clash was not what stopped the rename, and
        // another name would fail in the same way.
        if (platform::entryKind(aside) == platform::EntryKind::Missing)
            break;
    }
    // Looked for only after the rename has failed, as it walks the whole tree. A file found open
    // gives a more useful message than the rename's own error.
    if (const QString held = heldFileBelow(root); !held.isEmpty())
        return platform::fail(fileInUseText(held));
    return platform::fail(QCoreApplication::translate("Workspace", "无法移走文件夹 %1：%2")
                              .arg(platform::displayPath(root), moved.error()));
}

void removeFoldersMovedAside(const QString& folder)
{
    // Only the path's last name and its parent are used, so the folder itself may be missing, as
    // it is after a move.
    const QFileInfo info(platform::withoutSlash(folder));
    const QRegularExpression pattern = asidePattern(info.fileName());
    const QString parent = info.path();
    for (const QString& e : QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!pattern.match(e).hasMatch())
            continue;
        const QString aside = parent + QLatin1Char('/') + e;
        if (platform::entryKind(aside) != platform::EntryKind::Folder)
            continue; // a link of that name is not followed
        // A failure is only traced and the loop goes on: the leftover keeps its matching name, so
        // a later call finds it again.
        if (const platform::Result<void> removed = deleteFolderTree(aside); !removed)
            qCDebug(lcTrace) << "a folder moved aside stays for now:" << removed.error();
    }
}

quint64 fileSizeOrZero(const QString& path)
{
    const QFileInfo fi(path);
    // Zero stands for a missing path and a folder as well as for an empty file, so the result
    // alone cannot show that a file exists.
    if (!fi.exists() || fi.isDir())
        return 0;
    return quint64(fi.size());
}

platform::Result<void> unpackThemeArchive(const QString& folder, const QString& appDataPath)
{
    const QString target = platform::withoutSlash(folder);
    const QString data = platform::withSlash(appDataPath);
    if (platform::Result<void> made = makeFolder(target); !made)
        return made;
    const CaseFolder kit(data);
    const CaseFolder theme(target);

    // MSG.ok, the archive a save writes, is preferred; MSG is the fallback, which is how the
    // factory theme returns once MSG.ok has been deleted. Something by the name MSG.ok that is not
    // a file is passed over too.
    QString source = kit.file(QStringLiteral("MSG.ok"));
    if (!QFileInfo(source).isFile())
        source = kit.file(QStringLiteral("MSG"));
    if (!QFileInfo(source).isFile())
        return platform::fail(QCoreApplication::translate("Workspace", "找不到主题文件 %1。").arg(platform::displayPath(data + QStringLiteral("MSG"))));

    // Checking and extracting both read this copy, so a change to the source file in between
    // cannot slip past the inspection.
    const QString copy = theme.file(QStringLiteral("MSG"));
    if (platform::Result<void> copied = platform::copyFileAtomic(source, copy); !copied)
        return copied;
    // Taken from the resolved path because emptyFolderExcept compares names exactly; another
    // letter case would get the copy deleted during cleanup.
    const QString copyName = QFileInfo(copy).fileName();

    // The archive is checked whole before anything is written; then its
    // members are extracted (the folders a member lies in are made, as
    // "cpio -id" does) and listed into list.txt, whose order the save packs.
    const QString listPath = theme.file(QStringLiteral("list.txt"));
    const QString listName = QFileInfo(listPath).fileName();
    const platform::Result<CpioInspection> inspection = inspectCpioArchive(copy);
    if (!inspection)
        return platform::fail(QCoreApplication::translate("Workspace", "主题文件 %1 已损坏或不可信，没有解开。").arg(platform::displayPath(source))
                              + QStringLiteral("\n\n") + QCoreApplication::translate("Workspace", "压缩包%1。").arg(inspection.error()));
    const platform::Result<CpioInspection> extracted = extractCpioArchive(copy, target, {copyName, listName});
    platform::Result<void> listed;
    if (extracted) {
        // One member per line in archive order, each line ended by a newline, and written only
        // after the extraction has succeeded.
        QByteArray list;
        for (const QString& member : extracted->members)
            list += member.toUtf8() + '\n';
        listed = platform::writeFileAtomic(listPath, list);
    }
    // When the extraction failed, listed still holds its initial success, so extracted has to be
    // asked first when choosing the error text.
    if (!extracted || !listed) {
        (void)emptyFolderExcept(target, copyName); // what stays is removed before the next unpack
        return platform::fail(QCoreApplication::translate("Workspace", "无法解开主题文件 %1。").arg(platform::displayPath(source))
                              + QStringLiteral("\n\n")
                              + (extracted ? listed.error()
                                           : QCoreApplication::translate("Workspace", "压缩包%1。").arg(extracted.error())));
    }

    // Comes before the check because a folder its owner may not list could not be examined.
    platform::grantOwnerAccess(target);
    if (const platform::Result<void> checked = checkExtractedTree(target); !checked) {
        (void)emptyFolderExcept(target, copyName); // what stays is removed before the next unpack
        return platform::fail(QCoreApplication::translate("Workspace", "主题文件 %1 解开后的内容不可信，已拒绝。").arg(platform::displayPath(source))
                              + QStringLiteral("\n\n") + checked.error());
    }
    return {};
}

QString missingBackgroundText(const QString& themeFolder)
{
    const CaseFolder folder(themeFolder);
    QStringList members;
    // A list that is missing, unreadable or over 1 MiB simply leaves members empty, and the
    // message then says that there are no files.
    if (const platform::Result<QByteArray> list = platform::readWholeFile(folder.file(QStringLiteral("list.txt")), 1 << 20))
        members = QString::fromUtf8(*list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& m : members)
        m = m.trimmed();
    // Splitting drops lines that are truly empty; lines of blanks become empty only through the
    // trimming above and are dropped here.
    members.removeAll(QString());
    const QString held = members.isEmpty() ? QCoreApplication::translate("Workspace", "（没有文件）")
                                           : members.join(QStringLiteral(", "));
    // Assumes the caller has already found back.jpg missing, so it is named without a test. If
    // gfxboot.cfg is absent as well, the text reads "back.jpg, gfxboot.cfg".
    QStringList missing{QStringLiteral("back.jpg")};
    for (const char* name : {"gfxboot.cfg", "16x16.fnt"}) {
        if (!folder.hasFile(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    }
    // Both texts go into one arg call, which fills the places in a single pass, so a "%2" inside a
    // file name is not replaced by mistake.
    return QCoreApplication::translate("Workspace", "这个主题无法编辑：主题文件中没有背景图片 back.jpg。\n"
                                                    "缺少：%1\n主题文件中只有：%2\n"
                                                    "本程序只能编辑含有 back.jpg（以及 gfxboot.cfg、16x16.fnt）的主题。")
        .arg(missing.join(QStringLiteral(", ")), held);
}

platform::Result<void> prepareWorkspaceFolders(const QString& appDataPath, const QString& defaultDir,
                                               const QString& modifyDir)
{
    const QString def = platform::withoutSlash(defaultDir);
    const QString mod = platform::withoutSlash(modifyDir);
    // What an earlier restore moved aside and could not remove then.
    removeFoldersMovedAside(mod);
    // The working folder alone is made here; the reference folder is made by unpackThemeArchive
    // when it is needed.
    if (platform::Result<void> made = makeFolder(mod); !made)
        return made;
    const CaseFolder reference(def);
    const CaseFolder working(mod);
    // A copy that stopped half way is not edited (its gfxboot.cfg might be
    // missing and read as the default layout, which the next save would
    // write): the start stops, naming the file.
    const auto copyFailed = [](const platform::Result<void>& step) {
        return platform::fail(QCoreApplication::translate("Workspace", "无法准备主题的工作副本。") + QStringLiteral("\n\n")
                              + step.error());
    };

    // Without a reference picture neither folder can be relied on, so both are emptied. Otherwise
    // files of a former theme could mix with the new one, and an old working back.jpg would make
    // the copy look complete.
    if (!reference.hasFile(QStringLiteral("back.jpg"))) {
        for (const QString& folder : {def, mod}) {
            if (platform::Result<void> emptied = emptyFolderExcept(folder, QString()); !emptied)
                return copyFailed(emptied);
        }
        // Returned as it is, since the unpacking already words its own failures; the copy steps
        // give bare file errors and get their heading from copyFailed.
        if (platform::Result<void> unpacked = unpackThemeArchive(def, appDataPath); !unpacked)
            return unpacked;
        // Without a background picture there is nothing to edit: the theme is
        // refused, naming what it lacks and what it holds.
        if (!reference.hasFile(QStringLiteral("back.jpg")))
            return platform::fail(missingBackgroundText(def));
        if (platform::Result<void> copied = copyFolderContents(def + QStringLiteral("/*"), mod); !copied) {
            (void)emptyFolderExcept(mod, QString()); // the next start copies it again
            return copyFailed(copied);
        }
    }
    // Reached with a filled reference, either found at the start or just unpacked. If the working
    // copy alone is missing, as after a restore has moved it aside, it is rebuilt from the
    // reference without unpacking the archive again.
    if (!working.hasFile(QStringLiteral("back.jpg"))) {
        if (platform::Result<void> emptied = emptyFolderExcept(mod, QString()); !emptied)
            return copyFailed(emptied);
        if (platform::Result<void> copied = copyFolderContents(def + QStringLiteral("/*"), mod); !copied) {
            (void)emptyFolderExcept(mod, QString()); // the next start copies it again
            return copyFailed(copied);
        }
    }
    return {};
}

// MSG.ok is not listed: it is made by a save, so a kit without it is still complete.
QStringList requiredKitFiles()
{
    return {QStringLiteral("Desk.tmp"), QStringLiteral("Back.tmp"), QStringLiteral("gfba"),
            QStringLiteral("MENU.LST"), QStringLiteral("MSG"),      QStringLiteral("MYSET")};
}

QStringList missingKitFiles(const QString& appDataPath)
{
    // Names come back in the order of requiredKitFiles and in its spelling; an empty list means
    // the kit is complete.
    QStringList missing;
    const CaseFolder kit(appDataPath);
    for (const QString& name : requiredKitFiles())
        if (!kit.hasFile(name))
            missing << name;
    return missing;
}
