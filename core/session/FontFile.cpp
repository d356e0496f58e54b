#include "core/session/FontFile.h"

#include "core/platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The face names of a font file's description: a collection's faces, or the
// names one face carries in several languages, joined with "&".
bool CarriesFace(const QString& description, const QString& face)
{
    const QStringList pieces = description.split(QLatin1Char('&'));
    return pieces.contains(face); // exact: letter case and spaces count
}

FoundFontFile SearchFace(const QString& face, const QList<platform::FontFileInfo>& files)
{
    if (face.isEmpty())
        return {};
    for (const platform::FontFileInfo& info : files) {
        if (info.path.contains(QLatin1Char(':')))
            continue;
        const QString ext = info.fileName.right(4);
        if (ext != QLatin1String(".ttc") && ext != QLatin1String(".ttf") && ext != QLatin1String(".fon"))
            continue;
        if (CarriesFace(info.faceNames, face)) {
            const int slash = info.path.lastIndexOf(QLatin1Char('/'));
            return {slash > 0 ? info.path.left(slash) : QStringLiteral("/"), info.fileName};
        }
    }
    return {};
}

} // namespace

QStringList ListFolderEntries(const QString& folder, const QString& mask, bool withPrefix, int kind)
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

FoundFontFile FindFontFile(const QString& menuFont, const QList<platform::FontFileInfo>& files,
                           const QMap<QString, QStringList>& aliases)
{
    FoundFontFile found = SearchFace(menuFont, files);
    if (!found.isEmpty() || menuFont.isEmpty())
        return found;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        if (it.key().compare(menuFont, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& alias : it.value()) {
            found = SearchFace(alias, files);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

FoundFontFile FindFontFile(const QString& menuFont)
{
    return FindFontFile(menuFont, platform::InstalledFontFiles(), platform::fontAliases());
}

QString FontToolSize(double menuFontSize)
{
    const double size = std::trunc(menuFontSize + 6.0);
    if (!std::isfinite(size) || size == 0)
        return QStringLiteral("0");
    return QString::number(size, 'f', 0);
}

platform::ProgramRun FontToolRun(const QString& program, const FoundFontFile& font, double menuFontSize, bool bold,
                                 const QString& output, const QString& extraText)
{
    const QString fontArg = font.fileName + QStringLiteral(":prop=2:space_width=4:size=") + FontToolSize(menuFontSize)
        + QStringLiteral(":bold=") + (bold ? QStringLiteral("1") : QStringLiteral("0"))
        + QStringLiteral(":nobitmap=1:autohint=1");
    platform::ProgramRun run;
    run.program = program;
    run.args = QStringList{QStringLiteral("-v"), QStringLiteral("-l"), QStringLiteral("18"), QStringLiteral("-a"),
                           QStringLiteral("0x20-0x7e,0xa0-0xbf,0xc1-0xcb,0xcd-0xce,0xd0-0xd1,0xd3-0xd8,0xda-0xff"),
                           QStringLiteral("-t"), QStringLiteral("chs.txt")};
    if (!extraText.isEmpty())
        run.args << QStringLiteral("-t") << extraText;
    run.args << QStringLiteral("-p") << font.folder << QStringLiteral("-f") << fontArg << output;
    run.stdoutFile = QStringLiteral("/dev/null");
    return run;
}

platform::Result<void> CheckBootFont(const QString& path)
{
    using platform::fail;
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("no font file was written"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the font file cannot be read: %1").arg(f.errorString()));
    const QByteArray head = f.read(8);
    if (head.size() < 8)
        return fail(QStringLiteral("the font file is only %1 bytes long").arg(info.size()));
    if (qFromLittleEndian<quint32>(head.constData()) != kBootFontMagic)
        return fail(QStringLiteral("the font file is not a boot font (wrong magic number)"));
    const quint32 entries = qFromLittleEndian<quint32>(head.constData() + 4);
    if (entries < kBootFontMinEntries)
        return fail(QStringLiteral("the font file holds only %1 characters: the font was not found or could "
                                   "not be read")
                        .arg(entries));
    return {};
}

platform::Result<QList<char32_t>> ReadBootFontCharacters(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(f.errorString());
    const QByteArray head = f.read(11);
    if (head.size() < 11 || qFromLittleEndian<quint32>(head.constData()) != kBootFontMagic)
        return platform::fail(QStringLiteral("not a boot font"));
    const quint32 entries = qFromLittleEndian<quint32>(head.constData() + 4);
    const QByteArray table = f.read(qint64(entries) * 5);
    if (table.size() != qsizetype(entries) * 5)
        return platform::fail(QStringLiteral("the character table is cut short"));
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

QList<char32_t> MissingCharacters(const QString& text, const QList<char32_t>& characters)
{
    QList<char32_t> have = characters;
    std::sort(have.begin(), have.end());
    QList<char32_t> missing;
    for (const char32_t c : text.toUcs4()) {
        if (c <= 0x20 || c == 0x7F || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control)
            continue;
        if (!std::binary_search(have.cbegin(), have.cend(), c) && !missing.contains(c))
            missing.append(c);
    }
    return missing;
}
