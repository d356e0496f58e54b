#include "core/session/Workspace.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/formats/CpioArchive.h"
#include "core/session/CaseFolder.h"
#include "core/platform/uCommonFunction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Removes every entry of folder except the one named keep.
void emptyFolderExcept(const QString& folder, const QString& keep)
{
    for (const QString& e : folderEntries(folder)) {
        if (e != keep)
            ShellDelete(folder + QLatin1Char('/') + e);
    }
}

// Gives the owner read and write access to everything extracted (and search
// access to folders), so the working copy can later be edited, copied and
// deleted whatever modes the archive carried.
void grantOwnerAccess(const QString& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root(encoded(folder).toStdString());
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(st))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        else if (fs::is_regular_file(st))
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        ec.clear();
    }
}

} // namespace

platform::Result<QByteArray> ReadResource(const QString& resourceName)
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

platform::Result<void> ExtractResourceToFile(const QString& resourceName, const QString& path)
{
    const platform::Result<QByteArray> bytes = ReadResource(resourceName);
    if (!bytes)
        return platform::fail(bytes.error());
    return platform::writeFileAtomic(path, *bytes);
}

bool CopyFolderContents(const QString& sourcePattern, const QString& destFolder)
{
    const int slash = sourcePattern.lastIndexOf(QLatin1Char('/'));
    const QString srcFolder = slash > 0 ? sourcePattern.left(slash) : QStringLiteral(".");
    const QString pattern = slash >= 0 ? sourcePattern.mid(slash + 1) : sourcePattern;
    const QString dest = platform::withoutSlash(destFolder);
    if (!QFileInfo(srcFolder).isDir())
        return false;
    if (!QDir().mkpath(dest))
        return false;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.isEmpty()
                                                                                    ? QStringLiteral("*")
                                                                                    : pattern),
                                QRegularExpression::CaseInsensitiveOption);
    bool ok = true;
    for (const QString& e : folderEntries(srcFolder)) {
        if (!re.match(e).hasMatch())
            continue;
        const QString src = srcFolder + QLatin1Char('/') + e;
        const QString dst = CaseFolder(dest).file(e);
        const platform::EntryKind kind = platform::entryKind(src);
        if (kind == platform::EntryKind::Missing) {
            ok = false;
        } else if (kind == platform::EntryKind::Folder) {
            ok = CopyFolderContents(src + QStringLiteral("/*"), dst) && ok;
        } else if (kind == platform::EntryKind::File) {
            if (const platform::Result<void> copied = platform::copyFileAtomic(src, dst); !copied) {
                qCDebug(lcTrace) << "copy failed:" << copied.error();
                ok = false;
            }
        } else {
            // Links and special files are never copied.
            ok = false;
        }
    }
    return ok;
}

void DeleteFolderTree(const QString& folder)
{
    const QString root = platform::withoutSlash(folder);
    const platform::EntryKind kind = platform::entryKind(root);
    if (root.isEmpty() || kind == platform::EntryKind::Missing)
        return;
    if (kind != platform::EntryKind::Folder) {
        QFile::remove(root);
        return;
    }
    for (const QString& e : folderEntries(root)) {
        const QString p = root + QLatin1Char('/') + e;
        if (platform::entryKind(p) == platform::EntryKind::Folder)
            DeleteFolderTree(p);
        else
            QFile::remove(p);
    }
    QDir().rmdir(root);
}

quint64 FileSizeOrZero(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isDir())
        return 0;
    return quint64(fi.size());
}

platform::Result<void> UnpackThemeArchive(const QString& folder, const QString& appDataPath)
{
    const QString target = platform::withoutSlash(folder);
    const QString data = platform::withSlash(appDataPath);
    if (!QDir().mkpath(target))
        return platform::fail(CannotCreateFolderText(target));
    const CaseFolder kit(data);
    const CaseFolder theme(target);

    QString source = kit.file(QStringLiteral("MSG.ok"));
    if (!QFileInfo(source).isFile())
        source = kit.file(QStringLiteral("MSG"));
    if (!QFileInfo(source).isFile())
        return platform::fail(QCoreApplication::translate("Workspace", "找不到主题文件 %1。").arg(data + QStringLiteral("MSG")));

    const QString copy = theme.file(QStringLiteral("MSG"));
    if (platform::Result<void> copied = platform::copyFileAtomic(source, copy); !copied)
        return copied;
    const QString copyName = QFileInfo(copy).fileName();

    // The archive is checked whole before anything is written; then its
    // members are extracted (the folders a member lies in are made, as
    // "cpio -id" does) and listed into list.txt, whose order the save packs.
    const QString listPath = theme.file(QStringLiteral("list.txt"));
    const QString listName = QFileInfo(listPath).fileName();
    const platform::Result<CpioInspection> inspection = InspectCpioArchive(copy);
    if (!inspection)
        return platform::fail(QCoreApplication::translate("Workspace", "主题文件 %1 已损坏或不可信，没有解开。").arg(source)
                              + QStringLiteral("\n\n") + QCoreApplication::translate("Workspace", "压缩包%1。").arg(inspection.error()));
    const platform::Result<CpioInspection> extracted = ExtractCpioArchive(copy, target, {copyName, listName});
    platform::Result<void> listed;
    if (extracted) {
        QByteArray list;
        for (const QString& member : extracted->members)
            list += member.toUtf8() + '\n';
        listed = platform::writeFileAtomic(listPath, list);
    }
    if (!extracted || !listed) {
        emptyFolderExcept(target, copyName);
        return platform::fail(QCoreApplication::translate("Workspace", "无法解开主题文件 %1。").arg(source)
                              + QStringLiteral("\n\n")
                              + (extracted ? listed.error()
                                           : QCoreApplication::translate("Workspace", "压缩包%1。").arg(extracted.error())));
    }

    grantOwnerAccess(target);
    if (const platform::Result<void> checked = CheckExtractedTree(target); !checked) {
        emptyFolderExcept(target, copyName);
        return platform::fail(QCoreApplication::translate("Workspace", "主题文件 %1 解开后的内容不可信，已拒绝。").arg(source)
                              + QStringLiteral("\n\n") + checked.error());
    }
    return {};
}

QString MissingBackgroundText(const QString& themeFolder)
{
    const CaseFolder folder(themeFolder);
    QStringList members;
    if (const platform::Result<QByteArray> list = platform::readWholeFile(folder.file(QStringLiteral("list.txt")), 1 << 20))
        members = QString::fromUtf8(*list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& m : members)
        m = m.trimmed();
    members.removeAll(QString());
    const QString held = members.isEmpty() ? QCoreApplication::translate("Workspace", "（没有文件）")
                                           : members.join(QStringLiteral(", "));
    QStringList missing{QStringLiteral("back.jpg")};
    for (const char* name : {"gfxboot.cfg", "16x16.fnt"}) {
        if (!folder.hasFile(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    }
    return QCoreApplication::translate("Workspace", "这个主题无法编辑：主题文件中没有背景图片 back.jpg。\n"
                                                    "缺少：%1\n主题文件中只有：%2\n"
                                                    "本程序只能编辑含有 back.jpg（以及 gfxboot.cfg、16x16.fnt）的主题。")
        .arg(missing.join(QStringLiteral(", ")), held);
}

platform::Result<void> PrepareWorkspaceFolders(const QString& appDataPath, const QString& defaultDir,
                                               const QString& modifyDir)
{
    const QString def = platform::withoutSlash(defaultDir);
    const QString mod = platform::withoutSlash(modifyDir);
    QDir().mkpath(mod);
    const CaseFolder reference(def);
    const CaseFolder working(mod);

    if (!reference.hasFile(QStringLiteral("back.jpg"))) {
        ShellDelete(def + QStringLiteral("/*"));
        ShellDelete(mod + QStringLiteral("/*"));
        if (platform::Result<void> unpacked = UnpackThemeArchive(def, appDataPath); !unpacked)
            return unpacked;
        // Without a background picture there is nothing to edit: the theme is
        // refused, naming what it lacks and what it holds.
        if (!reference.hasFile(QStringLiteral("back.jpg")))
            return platform::fail(MissingBackgroundText(def));
        CopyFolderContents(def + QStringLiteral("/*"), mod);
    }
    if (!working.hasFile(QStringLiteral("back.jpg"))) {
        ShellDelete(mod + QStringLiteral("/*"));
        CopyFolderContents(def + QStringLiteral("/*"), mod);
    }
    return {};
}

QStringList RequiredKitFiles()
{
    return {QStringLiteral("Desk.tmp"), QStringLiteral("Back.tmp"), QStringLiteral("gfba"),
            QStringLiteral("MENU.LST"), QStringLiteral("MSG"),      QStringLiteral("MYSET")};
}

QStringList MissingKitFiles(const QString& appDataPath)
{
    QStringList missing;
    const CaseFolder kit(appDataPath);
    for (const QString& name : RequiredKitFiles())
        if (!kit.hasFile(name))
            missing << name;
    return missing;
}
