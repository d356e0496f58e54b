/*
 * Carries out the save of an edited theme and the return to factory state. runAll checks all
 * inputs first, then writes the configuration, builds the font, fits the pictures into the archive
 * limit, packs the archive, and lastly updates the menu file, the Custom folder and the item
 * choices. The font, the fitted pictures and the archive are made under temporary names and moved
 * over their targets once they are ready. Fitted pictures pass from fitPictures to
 * installBackground through two member paths, while notes for the user gather in m_notes. The free
 * functions below handle item choices and restoring without a pipeline object.
 */
#include "core/session/SavePipeline.h"
#include "core/platform/Paths.h"
#include "core/session/GbkMap.h"

#include "core/formats/BootFont.h"
#include "core/session/CaseFolder.h"
#include "core/session/PictureFit.h"
#include "core/session/PreviewFont.h"

#include "core/pictures/JpegCodec.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"
#include "core/platform/Log.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/formats/CpioArchive.h"
#include "core/session/Workspace.h"
#include "core/pictures/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// The two step names serve as keys that stepName compares with; it repeats the texts as literals
// because Qt's translation tools collect only literals.
const QString kFontStep = QStringLiteral("生成字体");
const QString kPackStep = QStringLiteral("打包主题");
const QString kFontTemporary = QStringLiteral("16x16.fnt.new");
const QString kArchiveTemporary = QStringLiteral("msg.ok.new");

// Removes every other spelling of path's name in its folder that is a file of
// its own; the entry spelled as path, and any entry that is the same file
// (on FAT, the file just written keeps the spelling it replaced), stay.
void removeOtherSpellings(const QString& path)
{
    platform::removeOtherSpellings(path);
}

// Splits list.txt into member names in file order, taking LF and CRLF endings alike:
// "back.jpg\r\nbar.jpg\n" gives two names, and the empty piece at the end is dropped. Blanks are
// kept as part of a name, and the order matters because packTheme compares it with the finished
// archive.
QStringList readMemberList(const QByteArray& bytes)
{
    QStringList members;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            members.append(QString::fromUtf8(line));
    }
    return members;
}

// The step's name in the user's language.
QString stepName(const QString& step)
{
    if (step == kFontStep)
        return QCoreApplication::translate("SavePipeline", "生成字体");
    if (step == kPackStep)
        return QCoreApplication::translate("SavePipeline", "打包主题");
    return step;
}

// An input of the save that cannot be used (in the user's words, with the
// system's reason): the save did not start and nothing was replaced.
platform::Failure inputRefused(const QString& problem)
{
    return platform::fail(QCoreApplication::translate("SavePipeline", "保存没有开始，没有任何文件被改动。")
                          + QStringLiteral("\r\n\r\n") + problem);
}

// A step failed; detail says what went wrong (in the words of the check
// that found it).
platform::Failure StepFailed(const QString& step, const QString& detail)
{
    return platform::fail(QCoreApplication::translate("SavePipeline",
                                                      "保存没有完成：“%1”这一步失败了，上次保存的结果保持不变。\r\n\r\n%2")
                              .arg(stepName(step), detail));
}

// One sentence per reason the menu never shows the boot screen, in the
// words of a user who only sees what happens at start-up.
QStringList bootScreenWarnings(const QByteArray& menu)
{
    QStringList sentences;
    for (const BootScreenSkip skip : bootScreenSkips(menu)) {
        switch (skip) {
        case BootScreenSkip::TimeoutZero:
            sentences << QCoreApplication::translate("SavePipeline", "超时为 0：开机时不显示启动画面，直接启动默认项。");
            break;
        case BootScreenSkip::Password:
            sentences << QCoreApplication::translate(
                "SavePipeline", "菜单设了全局密码（password）：开机时只显示文字菜单，不显示启动画面。");
            break;
        case BootScreenSkip::NoGfxmenu:
            sentences << QCoreApplication::translate(
                "SavePipeline", "菜单在第一个 title 之前没有 gfxmenu 行：开机时不载入启动画面，只显示文字菜单。");
            break;
        }
    }
    return sentences;
}

// One sentence on the characters the boot font gave up to keep the titles'
// characters within the boot loader's reach.
QString leftOutText(const QList<char32_t>& leftOut, double menuFontSize)
{
    // Codes are padded to four digits, so U+41 reads 0041, while a five-digit code such as 1F600
    // stays whole. The list must not be empty, because its first and last entries are read below
    // as the ends of the range.
    const auto code = [](char32_t c) { return QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'); };
    return QCoreApplication::translate("SavePipeline",
                                       "%1 磅的启动字体放不下字符表里的全部字符，为了让菜单标题里的每个字符都能显示，"
                                       "省去了标题没有用到的 %2 个字符（U+%3 至 U+%4 之间）。")
        .arg(menuFontSize)
        .arg(leftOut.size())
        .arg(code(leftOut.constFirst()), code(leftOut.constLast()));
}

} // namespace

void removeAllSpellings(const QString& path)
{
    // Folders are left alone and a failed removal is not reported. A caller that depends on the
    // file being gone has to look again, as restoreWorkspaceFiles does.
    for (const QString& spelling : platform::spellingsOf(path)) {
        if (platform::entryKind(spelling) != platform::EntryKind::Folder)
            (void)platform::removeFile(spelling);
    }
}

platform::Result<bool> installCopy(const QString& src, const QString& dst, CopySource source)
{
    // An empty path or a folder counts as no file here. For an optional source that gives false,
    // meaning nothing was copied and dst is as it was; for a required one it is a failure.
    if (!QFileInfo(src).isFile()) {
        if (source == CopySource::Optional)
            return false;
        return platform::fail(QCoreApplication::translate("SavePipeline", "找不到文件 %1，无法把它复制为 %2。")
                                  .arg(platform::displayPath(src), platform::displayPath(dst)));
    }
    if (const platform::Result<void> copied = platform::copyFileAtomic(src, dst); !copied)
        return platform::fail(copied.error());
    // Other spellings go only after the copy is in place, so a failed copy does not cost the user
    // the file that was there.
    removeOtherSpellings(dst);
    return true;
}

platform::Result<void> commitTemporary(const QString& tmp, const QString& dst)
{
    const QString& target = dst;
    // The move comes first for the same reason as in installCopy: if it fails, files under other
    // spellings of the name are still there.
    if (platform::Result<void> moved = platform::moveFileAtomic(tmp, target); !moved)
        return moved;
    removeOtherSpellings(target);
    return {};
}

SavePipeline::SavePipeline(SaveRequest request)
    : m_request(std::move(request))
{
}

platform::Result<void> SavePipeline::writeThemeConfig()
{
    return saveThemeConfig(m_request.settings, CaseFolder(m_request.modifyDir).file(QStringLiteral("gfxboot.cfg")));
}

bool SavePipeline::fontChanged() const
{
    // Only size and typeface count as a change. Editing just the titles or the bold setting keeps
    // the present 16x16.fnt, and checkTitleCharacters then names the title characters that font
    // cannot show.
    const ThemeSettings& s = m_request.settings;
    return s.menuFontSize != s.menuFontSizeAtLoad || s.menuFont != s.menuFontAtLoad;
}

// Failures come at two levels. The outer result fails when the character list cannot be extracted
// or the temporary font cannot be written; the inner outcome fails when building, checking or
// committing the font fails or the archive would be too large. The caller has to test both.
platform::Result<StepOutcome> SavePipeline::buildFont()
{
    if (!fontChanged())
        return StepOutcome();

    const ThemeSettings& s = m_request.settings;
    const FoundFontFile font = findFontFile(s.menuFont);
    if (font.isEmpty()) {
        // No installed font carries the typeface: the theme keeps its font.
        qCDebug(lcTrace) << "no font file for the menu typeface" << s.menuFont;
        // This counts as success, but the pending marker that runAll has set is not cleared on
        // this path.
        return StepOutcome();
    }
    const QString dir = m_request.modifyDir;
    // The character list is left in the working folder beside the font made
    // from it.
    if (const platform::Result<void> chs = extractResourceToFile(QStringLiteral("chs"), dir + QStringLiteral("/chs.txt"));
        !chs)
        return platform::fail(chs.error());
    const QString tmp = dir + QLatin1Char('/') + kFontTemporary;
    // QFile::copy does not overwrite, so a temporary left by an interrupted save would make the
    // copy below fail.
    removeAllSpellings(tmp);
    // The preview may have built this very font already (same font file,
    // size, bold and titles): take it instead of building it again.
    const QString prebuilt = findPreviewFont(m_request.previewFontFolder, font,
                                             {s.menuFont, s.menuFontSize, s.menuFontBold, s.menuTitles});
    // Set for a copied font as well as a built one. checkTitleCharacters uses it to choose between
    // blaming the chosen typeface and blaming the font file the theme already had.
    m_fontToolRan = true;
    const QString fontFile = QStringLiteral("%1/%2").arg(font.folder, font.fileName);
    QList<char32_t> leftOut;
    // If the copy fails, the save goes on to build the font itself, so a problem in the preview
    // folder costs time but does not end the save.
    if (!prebuilt.isEmpty() && QFile::copy(prebuilt, tmp)) {
        qCDebug(lcTrace) << "boot font taken from the preview" << prebuilt;
        leftOut = previewFontLeftOut(prebuilt);
    } else {
        const platform::Result<BuiltBootFont> built = buildMenuBootFont(font, s.menuFontSize, s.menuFontBold, s.menuTitles);
        if (!built)
            return StepOutcome(StepFailed(kFontStep, built.error()));
        leftOut = built->leftOut;
        if (const platform::Result<void> written = platform::writeFileAtomic(tmp, built->bytes, false); !written)
            return platform::fail(written.error());
    }
    // Both routes pass this check, so a font copied from the preview folder is examined again
    // before it can replace the theme's font.
    if (const platform::Result<void> checked = checkBootFont(tmp); !checked) {
        (void)platform::removeFile(tmp);
        return StepOutcome(StepFailed(kFontStep, QCoreApplication::translate("SavePipeline", "%1（字体文件 %2）").arg(checked.error(), platform::displayPath(fontFile))));
    }
    // The new font must leave the archive within the boot loader's buffer
    // (with the pictures made smaller when that is asked for).
    if (StepOutcome fits = fitArchive(tmp); !fits) {
        (void)platform::removeFile(tmp);
        return fits;
    }
    const CaseFolder theme(dir);
    if (const platform::Result<void> committed = commitTemporary(tmp, theme.file(QStringLiteral("16x16.fnt")));
        !committed)
        return StepOutcome(StepFailed(kFontStep, committed.error()));
    // Cleared only once the new font is under its final name; clearing it earlier would lose the
    // reminder if the commit failed.
    clearFontRebuildPending(theme.file(fontPendingMarkerName()));
    if (!leftOut.isEmpty())
        m_notes << leftOutText(leftOut, s.menuFontSize);
    return StepOutcome();
}

// Runs after buildFont, so it looks at the font that will be packed, whether new or kept. Gaps in
// the font become notes for the user and do not stop the save.
void SavePipeline::checkTitleCharacters()
{
    const platform::Result<QList<char32_t>> have =
        readBootFontCharacters(CaseFolder(m_request.modifyDir).file(QStringLiteral("16x16.fnt")));
    if (!have)
        return; // no font to read: packing reports what is wrong with the theme
    QList<char32_t> missing = missingCharacters(m_request.settings.menuTitles, *have);
    if (missing.isEmpty())
        return;
    // Writes each character followed by its code, for example 中（U+4E2D）, so that one the user's
    // screen cannot draw can still be identified.
    const auto names = [](const QList<char32_t>& chars) {
        QStringList out;
        for (const char32_t c : chars)
            out << QString::fromUcs4(&c, 1)
                    + QStringLiteral("（U+%1）").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        return out.join(QStringLiteral("、"));
    };
    // Characters the font file holds past the 512 KiB its table can reach:
    // a smaller menu size makes the font smaller.
    BootFont font;
    // Splits the characters into those the file holds out of reach and those it lacks, because the
    // remedies differ. With A, B and C not displayable and only B out of reach, the first note
    // names B and the second A and C. If the font cannot be loaded here, all of them go into the
    // second note.
    if (font.loadFile(CaseFolder(m_request.modifyDir).file(QStringLiteral("16x16.fnt")))) {
        QList<char32_t> beyond;
        for (const char32_t c : missing)
            if (font.unreachable().contains(c))
                beyond << c;
        if (!beyond.isEmpty()) {
            m_notes << QCoreApplication::translate("SavePipeline",
                                                   "启动字体超过 512 KiB，菜单标题里的这些字符排在可读范围之外，启动画面上不会显示：%1。"
                                                   "选小一些的菜单字号可以让它们显示。")
                           .arg(names(beyond));
            for (const char32_t c : beyond)
                missing.removeAll(c);
            if (missing.isEmpty())
                return;
        }
    }
    const QString list = names(missing);
    const QString face = m_request.settings.menuFont;
    m_notes << (m_fontToolRan
                    ? QCoreApplication::translate("SavePipeline",
                                                  "菜单字体“%1”中没有菜单标题里的这些字符，启动画面上不会显示它们：%2")
                          .arg(face, list)
                    : QCoreApplication::translate("SavePipeline",
                                                  "启动字体 16x16.fnt 中没有菜单标题里的这些字符，启动画面上不会显示它们：%1。"
                                                  "重新选择菜单字体可以用所选字体补上这些字符。")
                          .arg(list));
}

// Lists the members with the sizes they will have when packed, although the new files are not
// installed yet. A fitted background takes precedence over the titled one, and font names a new
// font still under its temporary name, or is empty when none is waiting.
platform::Result<QList<PackedMember>> SavePipeline::plannedMembers(const QString& font) const
{
    platform::Result<QList<PackedMember>> members = plannedThemeMembers(
        m_request.modifyDir, font, m_fittedBackground.isEmpty() ? m_request.tempBackgroundNew : m_fittedBackground);
    // The fitted bar.jpg is not among the paths given to plannedThemeMembers, so its size is put
    // in afterwards. The name is compared without regard to case, as list.txt may spell it
    // differently.
    if (members && !m_fittedBar.isEmpty()) {
        for (PackedMember& m : *members)
            if (m.name.compare(QLatin1String("bar.jpg"), Qt::CaseInsensitive) == 0)
                m.size = QFileInfo(m_fittedBar).size();
    }
    return members;
}

StepOutcome SavePipeline::archiveFits()
{
    // buildFont has already made this check when it produced a font. This call covers the saves
    // that keep the old one, and the flag stops the pictures from being fitted twice.
    if (m_archiveChecked)
        return {};
    return fitArchive(QString());
}

StepOutcome SavePipeline::fitArchive(const QString& font)
{
    m_archiveChecked = true;
    const platform::Result<QList<PackedMember>> members = plannedMembers(font);
    if (!members)
        return {}; // the packing step reports an unreadable member list
    const qint64 size = cpioBinArchiveSize(*members);
    // An archive of exactly the limit is accepted, and its pictures are then left at their usual
    // quality.
    if (size <= kBootArchiveMaxBytes)
        return {};
    if (!m_request.optimisePictures) {
        // Set only when picture optimisation was off, which sets this case apart from an archive
        // that stays too large even with optimisation.
        m_tooLarge = true;
        return platform::fail(archiveTooLargeText(size, *members));
    }
    return fitPictures(*members, size);
}

// Makes room by lowering the quality of back.jpg first, and touches bar.jpg only if that is not
// enough. Results go to files ending in ".fit" beside the originals, so the theme's own pictures
// stay as they are until installBackground.
StepOutcome SavePipeline::fitPictures(const QList<PackedMember>& plannedMembers, qint64 size)
{
    // A copy, because the entry for bar.jpg changes below. The tooLarge lambda refers to it and so
    // reports the sizes as they stand when it is called.
    QList<PackedMember> members = plannedMembers;
    const CaseFolder theme(m_request.modifyDir);
    const auto indexOf = [&members](const char* name) -> qsizetype {
        for (qsizetype i = 0; i < members.size(); ++i)
            if (members[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const qsizetype back = indexOf("back.jpg");
    const auto tooLarge = [&]() { return StepOutcome(platform::fail(archiveTooLargeText(size, members))); };
    if (back < 0)
        return tooLarge();
    // The titled background, when there is one, is going to replace back.jpg, so it is the picture
    // to fit; otherwise the theme's present back.jpg is.
    const bool titled = QFileInfo(m_request.tempBackgroundNew).isFile();
    const QString source = titled ? m_request.tempBackgroundNew : theme.file(QStringLiteral("back.jpg"));
    qint64 usualSize = 0;
    QImage picture;
    if (titled && !m_request.titledPicture.isNull()) {
        // The titled background is still in memory: no need to decode it.
        usualSize = QFileInfo(source).size();
        picture = m_request.titledPicture;
    } else {
        const platform::Result<QByteArray> bytes = platform::readWholeFile(source, 64ll << 20);
        const platform::Result<QImage> decoded = bytes ? decodeJpeg(*bytes) : platform::fail(bytes.error());
        if (!decoded)
            return tooLarge();
        usualSize = bytes->size();
        picture = *decoded;
    }
    // The search expects usualSize to be larger than the room. That holds here because this method
    // is reached only when the archive with this picture exceeds the limit.
    JpegFit fit = fitJpegQuality(picture, memberRoom(members, back), kUsualBackgroundQuality, usualSize);
    m_fittedEncodes = fit.encodes;
    if (fit.quality == 0) {
        // back.jpg alone cannot make room: bar.jpg at the lowest quality too.
        const qsizetype bar = indexOf("bar.jpg");
        if (bar >= 0) {
            // Each result hands its error on to the next, so a bar.jpg that cannot be read,
            // decoded or encoded simply ends as "no smaller picture". The save then fails with the
            // general message about size.
            const platform::Result<QByteArray> barBytes =
                platform::readWholeFile(theme.file(QStringLiteral("bar.jpg")), 64ll << 20);
            const platform::Result<QImage> barPicture =
                barBytes ? decodeJpeg(*barBytes) : platform::Result<QImage>(platform::fail(barBytes.error()));
            const platform::Result<QByteArray> smaller =
                barPicture ? encodeJpeg(*barPicture, kLowestFitQuality)
                           : platform::Result<QByteArray>(platform::fail(barPicture.error()));
            // A bar.jpg already stored at low quality may grow when encoded again, so the new
            // bytes are used only if they are fewer.
            if (smaller && smaller->size() < members[bar].size) {
                const QString barFile = theme.file(QStringLiteral("bar.jpg")) + QStringLiteral(".fit");
                if (const platform::Result<void> written = platform::writeFileAtomic(barFile, *smaller, false);
                    !written)
                    return platform::fail(written.error());
                m_fittedBar = barFile;
                members[bar].size = smaller->size();
                fit = fitJpegQuality(picture, memberRoom(members, back), kUsualBackgroundQuality, usualSize);
                // Counts the second search and the one encode of bar.jpg: a first search of 2
                // encodes and a second of 3 give 2 + 3 + 1 = 6.
                m_fittedEncodes += fit.encodes + 1;
            }
        }
    }
    if (fit.quality == 0) {
        // Shrinking bar.jpg did not help enough, so its fitted file is removed and the path
        // cleared.
        if (!m_fittedBar.isEmpty()) {
            (void)platform::removeFile(m_fittedBar);
            m_fittedBar.clear();
        }
        return platform::fail(QCoreApplication::translate("SavePipeline",
                                                          "即使把图片压缩到 JPEG 质量 %1，主题包仍然超过 1 MiB。")
                                  .arg(kLowestFitQuality)
                              + QStringLiteral("\r\n\r\n") + archiveTooLargeText(size, members));
    }
    const QString backFile = theme.file(QStringLiteral("back.jpg")) + QStringLiteral(".fit");
    if (const platform::Result<void> written = platform::writeFileAtomic(backFile, fit.bytes, false); !written)
        return platform::fail(written.error());
    // From here on plannedMembers counts this file, and installBackground moves it into place.
    m_fittedBackground = backFile;
    m_fittedQuality = fit.quality;
    qCDebug(lcTrace) << "back.jpg fitted at quality" << fit.quality << "with" << fit.encodes << "encodes,"
                     << fit.bytes.size() << "bytes";
    m_notes << QCoreApplication::translate("SavePipeline",
                                           "为了让主题包不超过启动程序能读入的 1 MiB，back.jpg 以 JPEG 质量 %1 保存（通常为 %2）%3。")
                   .arg(fit.quality)
                   .arg(kUsualBackgroundQuality)
                   .arg(m_fittedBar.isEmpty() ? QString()
                                              : QCoreApplication::translate("SavePipeline", "，bar.jpg 以质量 %1 保存")
                                                    .arg(kLowestFitQuality));
    return {};
}

platform::Result<void> SavePipeline::installBackground()
{
    const CaseFolder theme(m_request.modifyDir);
    // The path is cleared only after the move succeeds. If it fails, the path is still set and the
    // cleanup in runAll removes the file.
    if (!m_fittedBar.isEmpty()) {
        if (platform::Result<void> put = commitTemporary(m_fittedBar, theme.file(QStringLiteral("bar.jpg"))); !put)
            return put;
        m_fittedBar.clear();
    }
    // The fitted picture was made from the titled background when there was one, so it replaces
    // the copy below. Doing both would put the larger picture back and undo the fitting.
    if (!m_fittedBackground.isEmpty()) {
        const platform::Result<void> put = commitTemporary(m_fittedBackground, theme.file(QStringLiteral("back.jpg")));
        m_fittedBackground.clear();
        return put;
    }
    const platform::Result<bool> copied =
        installCopy(m_request.tempBackgroundNew, CaseFolder(m_request.modifyDir).file(QStringLiteral("back.jpg")));
    if (!copied)
        return platform::fail(copied.error());
    return {};
}

// Builds the archive from list.txt under a temporary name, reads it back, and replaces msg.ok only
// as the last act. Any earlier return therefore leaves the previously saved archive in place.
StepOutcome SavePipeline::packTheme()
{
    auto fail = [](const QString& detail) { return StepFailed(kPackStep, detail); };

    const QString dir = m_request.modifyDir;
    const CaseFolder theme(dir);
    const QString listPath = theme.file(QStringLiteral("list.txt"));
    const platform::Result<QByteArray> listBytes = platform::readWholeFile(listPath, 1 << 20);
    if (!listBytes)
        return fail(QCoreApplication::translate("SavePipeline", "无法读取成员清单：%1").arg(listBytes.error()));
    const QStringList members = readMemberList(*listBytes);
    if (members.isEmpty())
        return fail(QCoreApplication::translate("SavePipeline", "成员清单 %1 没有列出任何成员").arg(platform::displayPath(listPath)));

    // Pictures the boot loader's decoder would draw black (progressive,
    // grey, 4:4:4 or 4:2:2, restart markers) are encoded again in the form
    // it takes, whoever wrote them.
    for (const QString& name : members) {
        const QString path = theme.file(name);
        // Packing names a missing or unreadable member itself.
        if (!QFileInfo(path).isFile())
            continue;
        const platform::Result<QByteArray> read = platform::readWholeFile(path, 64ll << 20);
        if (!read)
            continue;
        const QByteArray& bytes = *read;
        // Pictures are recognised by their first two bytes, FF D8, which begin every JPEG, rather
        // than by name. Fonts, texts and other members pass by untouched.
        if (!bytes.startsWith("\xFF\xD8"))
            continue;
        const platform::Result<void> fits = jpegFitsBootLoader(bytes);
        if (fits)
            continue;
        const QString& why = fits.error();
        auto reencode = [&]() -> platform::Result<void> {
            const platform::Result<QImage> image = decodeJpeg(bytes);
            if (!image)
                return platform::fail(image.error());
            const platform::Result<QByteArray> fixed = encodeJpeg(*image, 95);
            if (!fixed)
                return platform::fail(fixed.error());
            // The new encoding replaces the picture in the working folder itself. Its size may
            // differ from what fitArchive counted, which is one reason the finished archive is
            // measured again below.
            return platform::writeFileAtomic(path, *fixed);
        };
        if (const platform::Result<void> redone = reencode(); !redone)
            return fail(QCoreApplication::translate("SavePipeline", "%1 不能被启动程序显示（%2），也无法重新编码：")
                            .arg(name, why)
                + redone.error());
        m_notes << QCoreApplication::translate("SavePipeline",
                                               "%1 %2，启动程序会把它显示成黑色，已重新编码为基线 4:2:0 JPEG。")
                       .arg(name, why);
    }

    const QString tmp = m_request.appDataPath + kArchiveTemporary;
    removeAllSpellings(tmp);
    // The members named in list.txt, in its order, exactly as spelled there
    // inside the working folder, packed beside msg.ok.
    const platform::Result<QList<CpioBinEntry>> entries = cpioBinEntriesFromFiles(dir, members);
    if (!entries)
        return fail(QCoreApplication::translate("SavePipeline", "无法打包压缩包：%1。").arg(entries.error()));
    if (const platform::Result<void> written = platform::writeFileAtomic(tmp, writeCpioBin(*entries), false); !written) {
        (void)platform::removeFile(tmp);
        return fail(written.error());
    }

    // Reads the archive back from disk before it may replace the old one. The member comparison
    // covers spelling and order: an archive holding bar.jpg before back.jpg is rejected if
    // list.txt names them the other way round.
    const platform::Result<CpioInspection> inspection = inspectCpioArchive(tmp);
    QString wrong;
    if (!inspection)
        wrong = QCoreApplication::translate("SavePipeline", "新的压缩包已损坏：%1").arg(inspection.error());
    else if (inspection->format != QLatin1String("bin"))
        wrong = QCoreApplication::translate("SavePipeline", "新的压缩包是 %1 格式，而不是旧的二进制格式").arg(inspection->format);
    else if (inspection->members != members)
        wrong = QCoreApplication::translate("SavePipeline", "新的压缩包里有 %1，而不是 %2")
                    .arg(inspection->members.join(QStringLiteral(", ")), members.join(QStringLiteral(", ")));
    if (!wrong.isEmpty()) {
        (void)platform::removeFile(tmp);
        return fail(wrong);
    }
    const qint64 packed = QFileInfo(tmp).size();
    // The earlier check worked with planned sizes; this one measures the real file. It also
    // catches growth from pictures encoded again above.
    if (packed > kBootArchiveMaxBytes) {
        (void)platform::removeFile(tmp);
        QList<PackedMember> sizes;
        for (const QString& name : members)
            sizes.append({name, QFileInfo(theme.file(name)).size()});
        m_tooLarge = !m_request.optimisePictures;
        // Uses platform::fail directly, so the user gets the size explanation without the general
        // sentence about a failed step.
        return platform::fail(archiveTooLargeText(packed, sizes));
    }
    if (const platform::Result<void> committed =
            commitTemporary(tmp, CaseFolder(m_request.appDataPath).file(QStringLiteral("msg.ok")));
        !committed)
        return fail(committed.error());
    return {};
}

// Changes nothing on disk, so runAll can refuse a save before any file is replaced. Files that
// later steps depend on are tried here, because a failure found halfway would leave the save
// partly done.
StepOutcome SavePipeline::checkInputs()
{
    auto refuse = [](const QString& problem) { return inputRefused(problem); };
    // A file the save reads: a regular file that can be opened.
    auto readable = [](const QString& path) {
        // The file is closed again when f goes out of scope; only whether it can be opened matters
        // here.
        QFile f;
        return platform::openRegularFile(&f, path);
    };

    // Called here only for its error. updateMenu derives the change again from the same edits when
    // it is time to write it.
    if (const platform::Result<MenuChange> change =
            menuChangeFromEdits(m_request.entryText, m_request.timeoutText, m_request.settings);
        !change)
        return refuse(change.error());
    const CaseFolder kit(m_request.appDataPath);
    if (const platform::Result<QByteArray> menu = readMenuFileBytes(kit.file(QStringLiteral("MENU.LST"))); !menu)
        return refuse(menu.error());

    const QString& background = m_request.tempBackgroundNew;
    // No path, or a path with no file, means that no new background was made and is not an error.
    if (!m_request.tempBackgroundNew.isEmpty() && QFileInfo::exists(background)) {
        QSize size;
        if (const platform::Result<void> opened = readable(background); !opened)
            return refuse(QCoreApplication::translate("SavePipeline", "无法读取新的背景图片 %1。").arg(platform::displayPath(background)) + QStringLiteral("\n\n") + opened.error());
        if (!isJpegFile(background) || !readPictureSize(background, &size))
            return refuse(QCoreApplication::translate("SavePipeline", "新的背景图片 %1 不是可用的 JPEG 图片。").arg(platform::displayPath(background)));
    }
    // Looks at the newly chosen desktop picture and the one already in the kit, since
    // installResults copies both. Either may be absent. Unlike the background, it need not be a
    // JPEG, as long as its size can be read.
    for (const QString& picture : {m_request.tempDesktopNew, kit.file(QStringLiteral("DeskTop.jpg"))}) {
        const QString& file = picture;
        if (picture.isEmpty() || !QFileInfo::exists(file))
            continue;
        QSize size;
        if (const platform::Result<void> opened = readable(file); !opened)
            return refuse(QCoreApplication::translate("SavePipeline", "无法读取桌面图片 %1。").arg(platform::displayPath(file)) + QStringLiteral("\n\n") + opened.error());
        if (!readPictureSize(file, &size))
            return refuse(QCoreApplication::translate("SavePipeline", "桌面图片 %1 不是可用的图片。").arg(platform::displayPath(file)));
    }
    const QString myset = kit.file(QStringLiteral("MYSET"));
    // A kit without MYSET is accepted. One that exists but cannot be opened would otherwise stop
    // the save at its last step, with the archive and menu already replaced.
    if (QFileInfo::exists(myset)) {
        if (const platform::Result<void> opened = readable(myset); !opened)
            return refuse(QCoreApplication::translate("SavePipeline", "无法读取设置文件 %1。").arg(platform::displayPath(myset)) + QStringLiteral("\n\n") + opened.error());
    }
    const QString listPath = CaseFolder(m_request.modifyDir).file(QStringLiteral("list.txt"));
    if (const platform::Result<QByteArray> list = platform::readWholeFile(listPath, 1 << 20, true); !list)
        return refuse(QCoreApplication::translate("SavePipeline", "无法读取主题的文件清单 %1。").arg(platform::displayPath(listPath)) + QStringLiteral("\n\n") + list.error());

    return {};
}

platform::Result<void> SavePipeline::updateMenu()
{
    const platform::Result<MenuChange> change =
        menuChangeFromEdits(m_request.entryText, m_request.timeoutText, m_request.settings);
    if (!change)
        return platform::fail(change.error());
    if (platform::Result<void> updated =
            updateMenuFile(CaseFolder(m_request.appDataPath).file(QStringLiteral("MENU.LST")), *change);
        !updated)
        return updated;
    // The settings take over the numbers only after the menu file has been written. A value the
    // change does not contain leaves its setting as it was.
    if (change->defaultEntry)
        m_request.settings.defaultEntry = QString::number(*change->defaultEntry);
    if (change->timeout)
        m_request.settings.timeout = QString::number(*change->timeout);
    m_menuUpdated = true;
    // Emptied before the file is read again, so a failed read leaves no warnings from an earlier
    // state. Such a failure does not fail the save, because the menu has already been updated.
    m_warnings.clear();
    if (const platform::Result<QByteArray> saved =
            readMenuFileBytes(CaseFolder(m_request.appDataPath).file(QStringLiteral("MENU.LST"))))
        m_warnings = bootScreenWarnings(*saved);
    return {};
}

platform::Result<void> SavePipeline::installResults()
{
    const QString data = m_request.appDataPath;
    // appDataPath must end with a slash, since names are appended to it directly; modifyDir is
    // used without one.
    const QString custom = data + QStringLiteral("Custom/");
    if (!QDir().mkpath(custom))
        return platform::fail(cannotCreateFolderText(custom));
    const CaseFolder kit(data);
    const CaseFolder saved(custom);
    // A new desktop picture is there only when one was chosen, and a kit
    // restored without a factory picture has no DeskTop.jpg; the archive the
    // packing step wrote and the menu file must be there.
    struct Copy {
        QString src, dst;
        CopySource source;
    };
    // The order matters. A new desktop picture first becomes the kit's DeskTop.jpg, and the second
    // row then copies that file to Custom, so both places end with the same picture. The archive
    // is stored there under the name MESSAGE.
    const Copy copies[] = {
        {m_request.tempDesktopNew, kit.file(QStringLiteral("DeskTop.jpg")), CopySource::Optional},
        {kit.file(QStringLiteral("DeskTop.jpg")), saved.file(QStringLiteral("Desk.jpg")), CopySource::Optional},
        {kit.file(QStringLiteral("msg.ok")), saved.file(QStringLiteral("MESSAGE")), CopySource::Required},
        {kit.file(QStringLiteral("MENU.LST")), saved.file(QStringLiteral("MENU.LST")), CopySource::Required},
    };
    for (const Copy& c : copies) {
        if (const platform::Result<bool> copied = installCopy(c.src, c.dst, c.source); !copied)
            return platform::fail(copied.error());
    }
    return {};
}

platform::Result<void> SavePipeline::commitItems()
{
    // A catalogue object of this save's own, for its MYSET writers; the
    // window's catalogue is never touched from here.
    if (platform::Result<void> stored =
            ItemCatalogue(m_request.appDataPath).setPictureOptimisation(m_request.pictureOptimisationChoice);
        !stored)
        return stored;
    // Comes after the optimisation choice because it ends by copying MYSET to Custom, and that
    // copy must contain both.
    return storeItemChoices(m_request.appDataPath, m_request.itemChoices);
}

QList<ItemChoice> itemChoicesOf(const ItemCatalogue& catalogue)
{
    // Takes names and choices by value, so a save can work from this list without touching the
    // catalogue again.
    QList<ItemChoice> choices;
    for (const CatalogueItem& item : catalogue.items())
        choices.push_back({item.name, item.selected});
    return choices;
}

platform::Result<void> storeItemChoices(const QString& appDataPath, const QList<ItemChoice>& choices)
{
    // The catalogue is not unpacked for this: only its MYSET writer is used. Writing stops at the
    // first failure, and choices stored before it remain.
    ItemCatalogue mySet(appDataPath);
    for (const ItemChoice& choice : choices) {
        if (platform::Result<void> stored = mySet.setSelected(choice.name, choice.selected); !stored)
            return stored;
    }
    // Custom exists once a save has made it; before that there is nothing to
    // keep in step with.
    if (QFileInfo(mySet.customFolder()).isDir()) {
        // ItemCatalogue::selected prefers the MYSET in Custom when it exists. Without this copy
        // the next read would return the choices from before this call.
        const platform::Result<bool> copied = installCopy(CaseFolder(mySet.dataFolder()).file(QStringLiteral("MYSET")),
                                                          CaseFolder(mySet.customFolder()).file(QStringLiteral("MYSET")),
                                                          CopySource::Required);
        if (!copied)
            return platform::fail(copied.error());
    }
    return {};
}

// Runs the steps in a fixed order and stops at the first failure. runSlow lets the caller decide
// how the two long steps, building the font and packing, are run; if it is empty they run
// directly. In either case the next step starts only after the result is back.
platform::Result<StepOutcome> SavePipeline::runAll(
    const std::function<platform::Result<StepOutcome>(const std::function<platform::Result<StepOutcome>()>&)>& runSlow)
{
    using Run = platform::Result<StepOutcome>;
    // Pictures fitted for a save that then stopped are not left behind.
    struct Leftovers {
        // Works through its destructor, so it covers every return below. After a completed save
        // both paths are already empty and nothing is removed.
        SavePipeline* p;
        ~Leftovers()
        {
            for (QString* f : {&p->m_fittedBackground, &p->m_fittedBar})
                if (!f->isEmpty()) {
                    (void)platform::removeFile(*f);
                    f->clear();
                }
        }
    } leftovers{this};
    auto slow = [&runSlow](const std::function<Run()>& step) { return runSlow ? runSlow(step) : step(); };
    // A step that writes files and fails ends the save with its own failure.
    auto written = [](const platform::Result<void>& step) -> Run {
        // Meant only for a step that has failed, as it reads the error without testing the result.
        return platform::fail(step.error());
    };
    // Nothing is replaced before every input has been found usable.
    if (StepOutcome checked = checkInputs(); !checked)
        return checked;
    // gfxboot.cfg is about to name a typeface the font file is not built
    // from yet: recorded first, so a failure or a kill before the new font is
    // in place is caught up by the next save, in this session or a later one.
    if (fontChanged()) {
        if (const platform::Result<void> marked =
                markFontRebuildPending(CaseFolder(m_request.modifyDir).file(fontPendingMarkerName()));
            !marked)
            return written(marked);
    }
    if (const platform::Result<void> config = writeThemeConfig(); !config)
        return written(config);
    // The first test catches a failure of the outer result, the second a failed outcome inside it;
    // testing only the first would let a failed font step pass as success.
    if (Run font = slow([this] { return buildFont(); }); !font || !font.value())
        return font;
    checkTitleCharacters();
    if (const platform::Result<void> gbk = writeGbkMap(m_request.modifyDir); !gbk)
        return written(gbk);
    // Has to come before installBackground: it decides whether fitted pictures are to be
    // installed, and a refusal here leaves the theme's pictures unchanged.
    if (StepOutcome fits = archiveFits(); !fits)
        return fits;
    if (const platform::Result<void> background = installBackground(); !background)
        return written(background);
    if (Run packed = slow([this]() -> Run { return packTheme(); }); !packed || !packed.value())
        return packed;
    // The menu comes first because installResults copies it to Custom along with the archive. The
    // item choices come last because installResults creates the Custom folder, and
    // storeItemChoices copies MYSET there only if that folder exists.
    for (const auto& step : {&SavePipeline::updateMenu, &SavePipeline::installResults, &SavePipeline::commitItems}) {
        if (const platform::Result<void> done = (this->*step)(); !done)
            return written(done);
    }
    return StepOutcome();
}

platform::Result<void> commitItemSelection(ItemCatalogue& catalogue)
{
    return storeItemChoices(catalogue.dataFolder(), itemChoicesOf(catalogue));
}

platform::Result<void> restoreWorkspaceFiles(const QString& appDataPath, const QString& modifyDir,
                                             const QStringList& tempPictures)
{
    // The archive and the working copy must go together: either alone would
    // be taken for the edited theme at the next start, or leave a working
    // copy that cannot be saved. The working copy is first moved aside in one
    // step; when that fails nothing has changed. When the archive then stays,
    // the working copy is moved back.
    removeFoldersMovedAside(modifyDir);
    const platform::Result<QString> aside = moveFolderAside(modifyDir);
    if (!aside)
        return platform::fail(aside.error() + QStringLiteral("\n\n")
                              + QCoreApplication::translate("SavePipeline", "编辑过的主题原样保留，可以继续编辑和保存。"));
    const CaseFolder kit(appDataPath);
    removeAllSpellings(appDataPath + QStringLiteral("MSG.ok"));
    // removeAllSpellings reports no failure, so the name is looked up again to find out whether
    // the archive is really gone.
    if (const QString archive = kit.file(QStringLiteral("MSG.ok")); platform::entryKind(archive) != platform::EntryKind::Missing) {
        const QString kept = unableToRemoveText(archive, QCoreApplication::translate("SavePipeline", "文件仍在"));
        // An empty path means there was no working copy to move aside, so there is nothing to move
        // back.
        if (aside->isEmpty())
            return platform::fail(kept);
        if (const platform::Result<void> back = platform::renameEntry(*aside, platform::withoutSlash(modifyDir)); !back)
            return platform::fail(kept + QStringLiteral("\n\n")
                                  + QCoreApplication::translate("SavePipeline", "工作副本已移到 %1，无法移回：%2")
                                        .arg(platform::displayPath(*aside), back.error()));
        return platform::fail(kept + QStringLiteral("\n\n")
                              + QCoreApplication::translate("SavePipeline", "编辑过的主题原样保留，可以继续编辑和保存。"));
    }
    // Out of the way now: a file in it that cannot be removed yet keeps it
    // there until a later start or restore removes it.
    if (!aside->isEmpty()) {
        // A failure is only logged. The folder no longer stands where the working copy is looked
        // for, and removeFoldersMovedAside tries again at the next restore.
        if (const platform::Result<void> removed = deleteFolderTree(*aside); !removed)
            qCDebug(lcTrace) << "the old working copy stays aside for now:" << removed.error();
    }
    for (const QString& picture : tempPictures) {
        if (!picture.isEmpty())
            removeAllSpellings(picture);
    }
    // The factory desktop picture replaces the current one in one step; when
    // there is no factory picture no DeskTop.jpg is left (the next start
    // copies it).
    const QString desktop = kit.file(QStringLiteral("DeskTop.jpg"));
    const QString factory = kit.file(QStringLiteral("Desk.tmp"));
    if (platform::entryKind(factory) == platform::EntryKind::Missing) {
        removeAllSpellings(desktop);
        return {};
    }
    if (platform::Result<void> copied = platform::copyFileAtomic(factory, desktop); !copied)
        return copied;
    // Reached only after the factory picture is in place, so a failed copy leaves the current
    // desktop picture alone.
    removeOtherSpellings(desktop);
    return {};
}

platform::Result<bool> resetItemsToFactory(ItemCatalogue& catalogue)
{
    // False means the catalogue could not be unpacked and no choice was changed, while a failure
    // means that a choice could not be stored. unpack removes its own folder when it fails, so no
    // cleanup is needed here.
    if (!catalogue.unpack())
        return false;
    const int count = catalogue.sectionCount();
    // sectionCount is at most 255, so i ends at 254 and the cast to quint8 below loses nothing.
    for (int i = 0; i < count; ++i) {
        const QString name = catalogue.sectionName(quint8(i));
        if (name.isEmpty())
            continue;
        // Read from the unpacked Config.ini, where an item without a "sel" value counts as
        // selected. The folder must therefore stay until the loop is done.
        const bool factory = catalogue.selectedByDefault(name);
        if (const platform::Result<void> stored = catalogue.setSelected(name, factory); !stored) {
            // The unpacked folder is removed on this path too. Items handled before the failure
            // keep their factory choice.
            catalogue.removeUnpacked();
            return platform::fail(stored.error());
        }
        // Brings the loaded items into line with what was just stored, so that a later
        // commitItemSelection does not write the old choice back.
        for (CatalogueItem& item : catalogue.items()) {
            if (item.name == name)
                item.selected = factory;
        }
    }
    catalogue.removeUnpacked();
    return true;
}
