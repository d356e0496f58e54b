#include "core/session/GbkMap.h"

#include "core/formats/BootFont.h"
#include "core/platform/AtomicFile.h"
#include "core/session/CaseFolder.h"

#include <QStringEncoder>

#include <algorithm>
#include <utility>
#include <vector>

QByteArray GbkMapFor(const BootFont& font)
{
    QStringEncoder gbk("GB18030", QStringEncoder::Flag::Stateless);
    if (!gbk.isValid())
        return {};
    std::vector<std::pair<quint16, quint16>> entries;
    for (const char32_t c : font.characters()) {
        // The two-byte GBK codes stand for characters of the basic plane.
        if (c < 0x80 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        const char16_t unit = char16_t(c);
        const QByteArray code = gbk.encode(QStringView(&unit, 1));
        if (gbk.hasError()) {
            gbk.resetState();
            continue;
        }
        if (code.size() != 2)
            continue;
        const auto lead = quint8(code[0]);
        const auto trail = quint8(code[1]);
        if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F)
            continue;
        entries.emplace_back(quint16(lead << 8 | trail), quint16(c));
    }
    std::sort(entries.begin(), entries.end());
    QByteArray out;
    out.reserve(qsizetype(entries.size()) * 4);
    for (const auto& [code, ch] : entries) {
        out += char(code >> 8);
        out += char(code & 0xFF);
        out += char(ch & 0xFF);
        out += char(ch >> 8);
    }
    return out;
}

platform::Result<void> WriteGbkMap(const QString& themeDir)
{
    const CaseFolder theme(themeDir);
    const platform::Result<QByteArray> list = platform::readWholeFile(theme.file(QStringLiteral("list.txt")), 1 << 20);
    if (!list)
        return {}; // the save's own checks name an unreadable member list
    bool named = false;
    for (const QByteArray& line : list->split('\n'))
        named = named || line.trimmed().compare(kGbkMapName, Qt::CaseInsensitive) == 0;
    // Without a GBK codec (a Qt without ICU) the table the theme has stays:
    // a stale table misses a few characters, an empty one all of them.
    if (!named || !QStringEncoder("GB18030").isValid())
        return {};
    BootFont font;
    if (platform::Result<void> loaded = font.loadFile(theme.file(QStringLiteral("16x16.fnt"))); !loaded)
        return loaded;
    return platform::writeFileAtomic(theme.file(QString::fromLatin1(kGbkMapName)), GbkMapFor(font));
}
