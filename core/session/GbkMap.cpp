#include "core/session/GbkMap.h"

#include "core/formats/BootFont.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/TextCodec.h"
#include "core/session/CaseFolder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The system's GB18030 codec is there: Qt's own (which needs ICU) on Linux,
// the code page on Windows. Without it the text functions fall back to other
// encodings and no character would have a GBK code.
bool haveGbk()
{
    return platform::toGb18030(QStringLiteral("\u4E2D")) == QByteArray("\xD6\xD0"); // 中
}

} // namespace

QByteArray gbkMapFor(const BootFont& font)
{
    if (!haveGbk())
        return {};
    std::vector<std::pair<quint16, quint16>> entries;
    for (const char32_t c : font.characters()) {
        // The two-byte GBK codes stand for characters of the basic plane.
        if (c < 0x80 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        const QString text{QChar(char16_t(c))};
        const QByteArray code = platform::toGb18030(text);
        if (code.size() != 2)
            continue; // four bytes: GB18030 only; one: no code at all
        const auto lead = quint8(code[0]);
        const auto trail = quint8(code[1]);
        if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F)
            continue;
        // A code page may map a character it lacks onto a look-alike; the
        // code must read back as the character itself.
        if (platform::fromGb18030(code) != text)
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

platform::Result<void> writeGbkMap(const QString& themeDir)
{
    const CaseFolder theme(themeDir);
    const platform::Result<QByteArray> list = platform::readWholeFile(theme.file(QStringLiteral("list.txt")), 1 << 20);
    if (!list)
        return {}; // the save's own checks name an unreadable member list
    bool named = false;
    for (const QByteArray& line : list->split('\n'))
        named = named || line.trimmed().compare(kGbkMapName, Qt::CaseInsensitive) == 0;
    // Without a GBK codec the table the theme has stays: a stale table
    // misses a few characters, an empty one all of them.
    if (!named || !haveGbk())
        return {};
    BootFont font;
    if (platform::Result<void> loaded = font.loadFile(theme.file(QStringLiteral("16x16.fnt"))); !loaded)
        return loaded;
    return platform::writeFileAtomic(theme.file(QString::fromLatin1(kGbkMapName)), gbkMapFor(font));
}
