/*
 * Makes bootable ISO images that show a theme's boot menu, by two routes that end in writeDisc.
 * For GRUB4DOS, makeGrub4dosDisc takes a grldr, the theme archive and the menu file itself, and
 * gfxmenuPath reads from that menu where the archive must lie. For isolinux, findBootTools gathers
 * the programs, readBootMenu reduces the menu file to titles, default and timeout, and
 * makeBootDisc writes a configuration made from them. The other functions look for the loader and
 * the saved theme. Failures come back as translated messages in the result, or as an empty path
 * from the plain searches.
 */
#include "boot/BootDisc.h"

#include "boot/IsoImage.h"
#include "core/platform/AtomicFile.h"
#include "core/session/CaseFolder.h"
#include "core/platform/Paths.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeSettings.h"
#include "core/platform/Process.h"
#include "core/platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace boot {

namespace {

// Used twice: findBootTools accepts only a folder that has all of these, and makeBootDisc copies
// each one to the disc. A name added here is therefore both required and copied.
const QStringList kModules{QStringLiteral("ldlinux.c32"), QStringLiteral("libcom32.c32"), QStringLiteral("libutil.c32"),
                           QStringLiteral("gfxboot.c32")};

// The folders are tried in order and the first that holds all the files wins; an empty result
// means none did.
QString firstFolderWith(const QStringList& folders, const QStringList& files)
{
    for (const QString& folder : folders) {
        // An unset environment variable arrives as an empty name; without this check
        // "/isolinux.bin" in the root folder would be tested.
        if (folder.isEmpty())
            continue;
        bool all = true;
        for (const QString& f : files)
            all = all && QFileInfo(folder + QLatin1Char('/') + f).isFile();
        if (all)
            return folder;
    }
    return {};
}

QString missingText(const QString& what, const QString& package)
{
    return platform::missingProgramText(what, package);
}

// A title as one line of isolinux.cfg: control characters become blanks.
QString oneLine(const QString& title)
{
    QString t = title;
    for (QChar& c : t) {
        // A line break left in a title would end the MENU LABEL line and make the rest a
        // configuration line of its own; "A\nB" becomes "A B".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return t.trimmed();
}

// Reads a file the disc holds.
platform::Result<QByteArray> readForDisc(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(QCoreApplication::translate("BootDisc", "无法读取 %1：%2")
                                  .arg(platform::displayPath(path), f.errorString()));
    return f.readAll();
}

// Writes the image of the files to isoPath.
platform::Result<void> writeDisc(const QList<IsoFile>& files, const IsoBoot& boot, const QString& isoPath)
{
    // The whole image is built in memory first, so a failed build leaves a file already at isoPath
    // untouched.
    const platform::Result<QByteArray> image = buildIsoImage(files, boot);
    if (!image)
        return platform::fail(image.error());
    return platform::writeFileAtomic(isoPath, *image);
}

// One line of a menu file as GRUB4DOS reads it: its command word (the first
// word after blanks, ended by a blank or "=") and its argument.
struct MenuLine {
    qsizetype start = 0; // the line
    qsizetype next = 0;  // behind its line break
    QByteArray command;  // lower case
    QByteArray argument; // blanks and "=" after the command skipped
};

// Offsets refer to the original bytes, so a caller can cut lines out without rewriting the rest.
// "timeout=5\r\n" at the start of a file gives start 0, next 11, command "timeout" and argument
// "5". Blank lines stay in the list with an empty command.
QList<MenuLine> menuLines(const QByteArray& bytes)
{
    QList<MenuLine> lines;
    const qsizetype size = bytes.size();
    // A UTF-8 byte order mark would otherwise stick to the first command word and hide it. The
    // first line then starts at 3, so removing that line keeps the mark.
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < size) {
        MenuLine l;
        l.start = pos;
        qsizetype end = pos;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        l.next = end;
        // CR LF counts as one break, a lone CR or LF as one too. A last line without a break ends
        // at the size of the file, which ends the loop.
        if (l.next < size)
            l.next += (bytes[l.next] == '\r' && l.next + 1 < size && bytes[l.next + 1] == '\n') ? 2 : 1;
        qsizetype w = pos;
        while (w < end && platform::isBlankByte(bytes[w]))
            ++w;
        qsizetype wEnd = w;
        while (wEnd < end && !platform::isBlankByte(bytes[wEnd]) && bytes[wEnd] != '=')
            ++wEnd;
        l.command = bytes.mid(w, wEnd - w).toLower();
        qsizetype a = wEnd;
        // Blanks and "=" may be mixed, so "timeout = 5" also gives "5". Blanks at the end of the
        // line stay in the argument.
        while (a < end && (platform::isBlankByte(bytes[a]) || bytes[a] == '='))
            ++a;
        l.argument = bytes.mid(a, end - a);
        lines.append(l);
        pos = l.next;
    }
    return lines;
}

// The lines before the first entry ("title" or "iftitle").
QList<MenuLine> globalLines(const QByteArray& bytes)
{
    QList<MenuLine> lines = menuLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].command == "title" || lines[i].command == "iftitle") {
            // The title line goes too. A file without any entry keeps all its lines as global
            // ones.
            lines.resize(i);
            break;
        }
    }
    return lines;
}

} // namespace

// Asks for QEMU alone, because a GRUB4DOS disc uses none of the isolinux files that findBootTools
// also reports as missing.
QStringList BootTools::missingForLoader() const
{
    QStringList m;
    if (qemu.isEmpty())
        m << missingText(QStringLiteral("qemu-system-x86_64"), QStringLiteral("qemu-system-x86"));
    return m;
}

// A set environment variable replaces the fallback altogether: if it names no file the search
// fails, even when the fallback exists. The message shows both paths, with "-" for an empty one.
platform::Result<QString> findGrldr(const QString& fallback)
{
    const QString fromEnvironment = qEnvironmentVariable("KESTOVAN_GRLDR");
    const QString path = fromEnvironment.isEmpty() ? fallback : fromEnvironment;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return QFileInfo(path).absoluteFilePath();
    return platform::fail(
        QCoreApplication::translate("BootDisc", "找不到 GRUB4DOS 引导文件 grldr（环境变量 KESTOVAN_GRLDR：%1；默认位置：%2）")
            .arg(fromEnvironment.isEmpty() ? QStringLiteral("-") : fromEnvironment,
                 fallback.isEmpty() ? QStringLiteral("-") : fallback));
}

// Gives the archive's place on the disc, starting with "/": "gfxmenu (hd0,0)/boot/msg" gives
// "/boot/msg". An unusable path in the first gfxmenu line is an error; later lines are not tried.
platform::Result<QString> gfxmenuPath(const QByteArray& menu)
{
    // GRUB4DOS shows the archive of the first gfxmenu line (measured: a
    // second line naming another archive changes nothing).
    for (const MenuLine& l : globalLines(menu)) {
        if (l.command != "gfxmenu")
            continue;
        QByteArray path = l.argument;
        qsizetype blank = 0;
        while (blank < path.size() && !platform::isBlankByte(path[blank]))
            ++blank;
        path.truncate(blank);
        if (path.startsWith('(')) {
            const qsizetype close = path.indexOf(')');
            // The device is dropped because the archive lies on the disc itself. An unclosed
            // "(hd0" leaves an empty path, which the check below rejects.
            path = close < 0 ? QByteArray() : path.mid(close + 1);
        }
        // Skipping empty parts folds doubled slashes, so "//boot//msg" becomes "/boot/msg". "."
        // and ".." are refused because the result is used as a literal file name in the image.
        const QStringList parts = QString::fromUtf8(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        bool sound = !parts.isEmpty();
        for (const QString& part : parts)
            sound = sound && part != QLatin1String("..") && part != QLatin1String(".");
        if (!sound)
            return platform::fail(QCoreApplication::translate("BootDisc", "菜单文件的 gfxmenu 行没有可用的主题文件路径：%1")
                                      .arg(QString::fromUtf8(l.argument)));
        return QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
    return platform::fail(QCoreApplication::translate("BootDisc", "菜单文件中没有 gfxmenu 行，GRUB4DOS 不会显示启动画面"));
}

// Only timeout lines before the first entry are removed; the other bytes stay as they are. Without
// a timeout GRUB4DOS waits at the menu for a key.
QByteArray menuWithoutCountdown(const QByteArray& menu)
{
    QByteArray out = menu;
    const QList<MenuLine> lines = globalLines(menu);
    // Runs from last to first because the offsets belong to the unchanged text. With timeout lines
    // at 0 to 11 and 20 to 31, cutting the first one first would move the second to 9.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].command == "timeout")
            out.remove(lines[i].start, lines[i].next - lines[i].start);
    }
    return out;
}

// The menu goes onto the disc unchanged and the archive is stored where its gfxmenu line points,
// whatever the archive's own file name. A menu without a usable gfxmenu line fails before any file
// is read.
platform::Result<void> makeGrub4dosDisc(const BootTools& tools, const QString& grldr, const QString& archivePath,
                                        const QByteArray& menu, const QString& isoPath)
{
    Q_UNUSED(tools);
    const platform::Result<QString> archiveOnDisc = gfxmenuPath(menu);
    if (!archiveOnDisc)
        return platform::fail(archiveOnDisc.error());
    const platform::Result<QByteArray> loader = readForDisc(grldr);
    if (!loader)
        return platform::fail(loader.error());
    const platform::Result<QByteArray> archive = readForDisc(archivePath);
    if (!archive)
        return platform::fail(archive.error());
    // GRUB4DOS looks for /menu.lst first.
    return writeDisc({{QStringLiteral("/grldr"), *loader},
                      {QStringLiteral("/menu.lst"), menu},
                      {*archiveOnDisc, *archive}},
                     IsoBoot{QStringLiteral("/grldr"), 4, false}, isoPath);
}

QString bundledLoader()
{
    // applicationDirPath needs an application object, so without one the answer is empty.
    if (!QCoreApplication::instance())
        return {};
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/grldr"), dir + QStringLiteral("/../share/kestovan-theme/grldr")}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

// A missing program is no error here: each gap is added to the list, so that makeBootDisc can name
// them all in one message.
BootTools findBootTools()
{
    BootTools t;
    // The QEMU the Windows package brings along lies in the folder "qemu"
    // beside the program; elsewhere the system's own.
    const QString name = QStringLiteral("qemu-system-x86_64");
    // Given a folder list, findExecutable looks only there and not in PATH, so the bundled copy
    // wins over the system's.
    if (QCoreApplication::instance())
        t.qemu = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath() + QStringLiteral("/qemu")});
    if (t.qemu.isEmpty())
        t.qemu = platform::findProgram(name);
    if (t.qemu.isEmpty())
        t.missing << missingText(QStringLiteral("qemu-system-x86_64"), QStringLiteral("qemu-system-x86"));
    // Here a variable that names an unsuitable folder is passed over and the system folders are
    // still tried, unlike KESTOVAN_GRLDR in findGrldr.
    const QString isolinux = firstFolderWith(
        {qEnvironmentVariable("KESTOVAN_ISOLINUX_DIR"), QStringLiteral("/usr/lib/ISOLINUX"),
         QStringLiteral("/usr/lib/syslinux"), QStringLiteral("/usr/share/syslinux")},
        {QStringLiteral("isolinux.bin")});
    if (isolinux.isEmpty())
        t.missing << missingText(QStringLiteral("isolinux.bin"), QStringLiteral("isolinux"));
    else
        t.isolinuxBin = isolinux + QStringLiteral("/isolinux.bin");
    t.modulesDir = firstFolderWith({qEnvironmentVariable("KESTOVAN_SYSLINUX_DIR"),
                                    QStringLiteral("/usr/lib/syslinux/modules/bios"), QStringLiteral("/usr/lib/syslinux"),
                                    QStringLiteral("/usr/share/syslinux")},
                                   kModules);
    if (t.modulesDir.isEmpty())
        t.missing << missingText(QStringLiteral("gfxboot.c32"), QStringLiteral("syslinux-common"));
    return t;
}

// A successful result has at least one title and a default entry that is a valid index into the
// titles, counted from 0.
platform::Result<BootMenu> readBootMenu(const QString& menuPath)
{
    const QString& path = menuPath;
    if (!QFileInfo(path).isFile())
        return platform::fail(QCoreApplication::translate("BootDisc", "找不到菜单文件 %1").arg(platform::displayPath(menuPath)));
    const platform::Result<QByteArray> bytes = readMenuFileBytes(path);
    if (!bytes)
        return platform::fail(bytes.error());
    const MenuScan scan = scanMenu(*bytes);
    BootMenu m;
    for (const QString& t : scan.titles)
        m.titles << oneLine(t);
    if (m.titles.isEmpty())
        return platform::fail(QCoreApplication::translate("BootDisc", "菜单文件 %1 中没有菜单项").arg(platform::displayPath(menuPath)));
    // A default that is not a number selects the first entry. With three titles, 7 becomes 2 and a
    // negative number becomes 0.
    const qint64 entry = scan.defaultEntry.numeric ? scan.defaultEntry.number : 0;
    m.defaultEntry = int(std::clamp<qint64>(entry, 0, m.titles.size() - 1));
    m.timeoutSeconds = scan.timeout.numeric ? int(std::min<qint64>(scan.timeout.number, 99999)) : 0;
    return m;
}

QByteArray isolinuxConfig(const BootMenu& menu)
{
    QByteArray cfg;
    // "msg" is the name under which makeBootDisc stores the archive; the two must agree.
    cfg += "UI gfxboot msg\n";
    // isolinux counts in tenths of a second; 0 shows the menu without a countdown.
    cfg += "TIMEOUT " + QByteArray::number(qint64(menu.timeoutSeconds) * 10) + '\n';
    // Labels count from 1 and defaultEntry from 0, so entry 0 is written as "e1".
    cfg += "DEFAULT e" + QByteArray::number(menu.defaultEntry + 1) + '\n';
    for (qsizetype i = 0; i < menu.titles.size(); ++i) {
        cfg += "LABEL e" + QByteArray::number(i + 1) + '\n';
        cfg += "  MENU LABEL " + oneLine(menu.titles.at(i)).toUtf8() + '\n';
        // Each entry loads this same configuration again, so choosing one brings the menu back
        // instead of starting a system.
        cfg += "  CONFIG /isolinux/isolinux.cfg\n";
    }
    return cfg;
}

platform::Result<void> makeBootDisc(const BootTools& tools, const QString& archivePath, const BootMenu& menu,
                                    const QString& isoPath)
{
    if (!tools.ok())
        return platform::fail(QCoreApplication::translate("BootDisc", "缺少启动预览所需的程序：")
                              + tools.missing.join(QStringLiteral("、")));
    QList<IsoFile> files;
    const QString dir = QStringLiteral("/isolinux/");
    // Pairs of source path and name on the disc. The archive becomes "msg" whatever it was called
    // before.
    QList<std::pair<QString, QString>> copies{{archivePath, QStringLiteral("msg")},
                                              {tools.isolinuxBin, QStringLiteral("isolinux.bin")}};
    for (const QString& m : kModules)
        copies.append({tools.modulesDir + QLatin1Char('/') + m, m});
    // One unreadable file ends the work before anything is written to isoPath.
    for (const auto& [from, name] : copies) {
        const platform::Result<QByteArray> bytes = readForDisc(from);
        if (!bytes)
            return platform::fail(bytes.error());
        files.append({dir + name, *bytes});
    }
    files.append({dir + QStringLiteral("isolinux.cfg"), isolinuxConfig(menu)});
    // isolinux loads the rest of itself through the boot information table.
    return writeDisc(files, IsoBoot{dir + QStringLiteral("isolinux.bin"), 4, true}, isoPath);
}

// A setting that names an existing file wins; otherwise grldr is looked for in the root of the
// volume that holds kitDir, not in kitDir itself. Empty when neither has it.
QString findKitLoader(const QString& kitDir, const QString& setting)
{
    if (!setting.isEmpty() && QFileInfo(setting).isFile())
        return QFileInfo(setting).absoluteFilePath();
    const QStorageInfo volume(kitDir);
    if (!volume.isValid())
        return {};
    const CaseFolder root(volume.rootPath());
    return root.hasFile(QStringLiteral("grldr")) ? root.file(QStringLiteral("grldr")) : QString();
}

// Files in Custom come before those in the kit folder. Archive and menu are chosen separately, so
// Custom/MESSAGE may be paired with the kit's own MENU.LST; if either is not found, the search
// fails.
platform::Result<SavedTheme> findSavedTheme(const QString& kitDir)
{
    const CaseFolder kit(kitDir);
    const CaseFolder saved(kit.path() + QStringLiteral("/Custom"));
    auto first = [](const QList<std::pair<const CaseFolder*, QString>>& candidates) {
        for (const auto& [folder, name] : candidates) {
            if (folder->hasFile(name))
                return folder->file(name);
        }
        return QString();
    };
    SavedTheme theme;
    theme.archivePath =
        first({{&saved, QStringLiteral("MESSAGE")}, {&kit, QStringLiteral("msg.ok")}, {&kit, QStringLiteral("MSG")}});
    theme.menuPath = first({{&saved, QStringLiteral("MENU.LST")}, {&kit, QStringLiteral("MENU.LST")}});
    if (theme.archivePath.isEmpty() || theme.menuPath.isEmpty())
        return platform::fail(
            QCoreApplication::translate("BootDisc", "文件夹 %1 中没有主题文件（MSG 或 Custom/MESSAGE）和菜单文件 MENU.LST")
                .arg(platform::displayPath(kitDir)));
    return theme;
}

} // namespace boot
