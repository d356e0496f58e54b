#include "core/session/FontFile.h"
#include "core/platform/Paths.h"

#include "core/session/BootFontFit.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Settings.h"
#include "core/session/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

namespace {

// The face names of a font file's description: a collection's faces, or the
// names one face carries in several languages, joined with "&".
bool carriesFace(const QString& description, const QString& face)
{
    const QStringList pieces = description.split(QLatin1Char('&'));
    return pieces.contains(face); // exact: letter case and spaces count
}

FoundFontFile searchFace(const QString& face, const QList<platform::FontFileInfo>& files)
{
    if (face.isEmpty())
        return {};
    for (const platform::FontFileInfo& info : files) {
        const QString ext = info.fileName.right(4);
        if (ext != QLatin1String(".ttc") && ext != QLatin1String(".ttf") && ext != QLatin1String(".fon"))
            continue;
        if (carriesFace(info.faceNames, face)) {
            const int slash = info.path.lastIndexOf(QLatin1Char('/'));
            const int index = info.faceNames.contains(QLatin1Char('&')) ? faceIndexOf(info.path, face) : 0;
            return {slash > 0 ? info.path.left(slash) : QStringLiteral("/"), info.fileName, index};
        }
    }
    return {};
}

// The family names a face carries in its name table (family and typographic
// family, every platform and language that can be decoded), and FreeType's
// own family name.
QStringList faceFamilyNames(FT_Face face)
{
    QStringList names;
    if (face->family_name)
        names << QString::fromUtf8(face->family_name);
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0 || (n.name_id != 1 && n.name_id != 16))
            continue;
        QString text;
        if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
                text += QChar(char16_t((n.string[k] << 8) | n.string[k + 1]));
        } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN) {
            text = QString::fromLatin1(reinterpret_cast<const char*>(n.string), int(n.string_len));
        }
        if (!text.isEmpty())
            names << text;
    }
    return names;
}

} // namespace

int faceIndexOf(const QString& path, const QString& face)
{
    // Mapped, not read: only the name tables of a collection of many MiB are
    // touched.
    QFile file;
    if (!platform::openRegularFile(&file, path))
        return 0;
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes)
        return 0;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return 0;
    int found = 0;
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face f = nullptr;
        if (FT_New_Memory_Face(lib, bytes, FT_Long(size), i, &f) != 0)
            break;
        faces = f->num_faces;
        const bool carries = faceFamilyNames(f).contains(face);
        FT_Done_Face(f);
        if (carries) {
            found = int(i);
            break;
        }
    }
    FT_Done_FreeType(lib);
    return found;
}

QStringList listFolderEntries(const QString& folder, const QString& mask, bool withPrefix, int kind)
{
    QStringList result;
    static const QRegularExpression trailingSeparators(QStringLiteral("/+$"));
    static const QRegularExpression badMask(QStringLiteral("[\\\\/:><|]|^\\s*$"));
    QString dir = folder;
    dir.replace(trailingSeparators, QStringLiteral("/"));
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return result;
    if (badMask.match(mask).hasMatch() || kind < 0 || kind > 2)
        return result;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    // Sorted by name without regard to letter case, so the order does not
    // depend on how the file system happens to store the folder.
    const QStringList names = QDir(dir).entryList(
        {mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QFileInfo info(dir + name);
        if (!info.exists()) // a link whose target is gone
            continue;
        const int isFolder = info.isDir() ? 1 : 0;
        if (kind + isFolder == 2)
            continue;
        result.append(withPrefix ? dir + name : name);
    }
    return result;
}

FoundFontFile findFontFile(const QString& menuFont, const QList<platform::FontFileInfo>& files,
                           const QMap<QString, QStringList>& aliases)
{
    FoundFontFile found = searchFace(menuFont, files);
    if (!found.isEmpty() || menuFont.isEmpty())
        return found;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        if (it.key().compare(menuFont, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& alias : it.value()) {
            found = searchFace(alias, files);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

FoundFontFile findFontFile(const QString& menuFont)
{
    return findFontFile(menuFont, platform::installedFontFiles(), platform::fontAliases());
}

QString fontToolSize(double menuFontSize)
{
    const double size = std::trunc(menuFontSize + 6.0);
    if (!std::isfinite(size) || size == 0)
        return QStringLiteral("0");
    return QString::number(size, 'f', 0);
}

int bootFontPixelSize(double menuFontSize)
{
    return fontToolSize(menuFontSize).toInt();
}

platform::Result<QList<char32_t>> menuFontCharacters(const QString& titles)
{
    platform::Result<QList<char32_t>> chars =
        characterRanges(QStringLiteral("0x20-0x7e,0xa0-0xbf,0xc1-0xcb,0xcd-0xce,0xd0-0xd1,0xd3-0xd8,0xda-0xff"));
    if (!chars)
        return chars;
    const platform::Result<QByteArray> list = readResource(QStringLiteral("chs"));
    if (!list)
        return platform::fail(list.error());
    for (const QByteArray& text : {*list, titles.toUtf8()}) {
        const platform::Result<QList<char32_t>> used = charactersOfText(text);
        if (!used)
            return platform::fail(used.error());
        *chars += *used;
    }
    return chars;
}

platform::Result<BuiltBootFont> buildMenuBootFont(const FoundFontFile& font, double menuFontSize, bool bold,
                                                  const QString& titles, bool fitToReach)
{
    const QString path = font.folder + QLatin1Char('/') + font.fileName;
    // Font files of several tens of MiB exist (CJK collections): the file is
    // mapped, and FreeType reads the parts it needs.
    QFile file;
    if (const platform::Result<void> opened = platform::openRegularFile(&file, path); !opened)
        return platform::fail(opened.error());
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes)
        return platform::fail(QCoreApplication::translate("FontFile", "无法读取 %1：%2").arg(platform::displayPath(path), size > 0 ? file.errorString() : QCoreApplication::translate("FontFile", "文件是空的")));
    const platform::Result<QList<char32_t>> chars = menuFontCharacters(titles);
    if (!chars)
        return platform::fail(chars.error());
    BootFontRequest r;
    r.fontData = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    r.faceIndex = font.faceIndex;
    r.pixelSize = bootFontPixelSize(menuFontSize);
    r.bold = bold;
    r.lineHeight = 18;
    r.prop = 2;
    r.spaceWidth = 4;
    r.noBitmap = true;
    r.autohint = true;
    r.characters = *chars;
    const platform::Result<RenderedBootFont> rendered = renderBootFont(r);
    if (!rendered)
        return platform::fail(QStringLiteral("%1: %2").arg(platform::displayPath(path), rendered.error()));
    // Only what the boot screen can reach goes into the file; the titles'
    // characters come first (BootFontFit.h).
    BuiltBootFont built;
    if (!fitToReach) {
        built.bytes = assembleBootFont(*rendered);
        built.missing = rendered->missing;
        return built;
    }
    const BootFontFit fit = fitBootFont(rendered->glyphs, bootScreenCharacters(titles));
    built.bytes = assembleBootFont(*rendered, fit.keep);
    built.missing = rendered->missing;
    built.leftOut = fit.leftOut;
    built.leftOut += fit.unreachableNeeded;
    std::sort(built.leftOut.begin(), built.leftOut.end());
    return built;
}

platform::Result<void> checkBootFont(const QString& path)
{
    using platform::fail;
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QCoreApplication::translate("FontFile", "没有写出字体文件"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QCoreApplication::translate("FontFile", "无法读取字体文件：%1").arg(f.errorString()));
    const QByteArray head = f.read(8);
    if (head.size() < 8)
        return fail(QCoreApplication::translate("FontFile", "字体文件只有 %1 字节").arg(info.size()));
    if (qFromLittleEndian<quint32>(head.constData()) != kBootFontMagic)
        return fail(QCoreApplication::translate("FontFile", "字体文件不是启动字体（标识不对）"));
    const quint32 entries = qFromLittleEndian<quint32>(head.constData() + 4);
    if (entries < kBootFontMinEntries)
        return fail(QCoreApplication::translate("FontFile", "字体文件只有 %1 个字符：找不到字体或无法读取字体")
                        .arg(entries));
    return {};
}

platform::Result<QList<char32_t>> readBootFontCharacters(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(f.errorString());
    const QByteArray head = f.read(11);
    if (head.size() < 11 || qFromLittleEndian<quint32>(head.constData()) != kBootFontMagic)
        return platform::fail(QCoreApplication::translate("FontFile", "不是启动字体"));
    const quint32 entries = qFromLittleEndian<quint32>(head.constData() + 4);
    const QByteArray table = f.read(qint64(entries) * 5);
    if (table.size() != qsizetype(entries) * 5)
        return platform::fail(QCoreApplication::translate("FontFile", "字符表不完整"));
    QList<char32_t> characters;
    characters.reserve(entries);
    // The offset of each glyph keeps only 19 bits; the glyphs lie in table
    // order, so once an offset is smaller than the one before, the rest lie
    // beyond what the boot loader can reach and show as nothing.
    quint32 previousOffset = 0;
    for (quint32 i = 0; i < entries; ++i) {
        const auto* e = reinterpret_cast<const uchar*>(table.constData()) + i * 5;
        const quint32 offset = (quint32(e[2]) >> 5) | (quint32(e[3]) << 3) | (quint32(e[4]) << 11);
        if (offset < previousOffset)
            break;
        previousOffset = offset;
        characters.append(char32_t((e[0] | (e[1] << 8) | (e[2] << 16)) & 0x1FFFFF));
    }
    return characters;
}

