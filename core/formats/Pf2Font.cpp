/*
 * Builds, writes and reads PF2 fonts. pf2FromBootFont reduces the boot font's grey levels to one
 * byte a pixel, and writePf2Font packs those bytes into bits behind an index of absolute file
 * offsets. readPf2Font goes the other way: it walks the sections up to DATA, then follows the
 * index to each glyph and unpacks it to the same byte-a-pixel form. Both the writer and the reader
 * stop at the first value that breaks a rule and return a translated message.
 */
#include "core/formats/Pf2Font.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr int kSectionHeader = 8;
// Code point (4 bytes), flags (1) and glyph offset (4).
constexpr int kIndexEntry = 9;
// Five 16-bit fields: width, height, x offset, y offset and advance.
constexpr int kGlyphHeader = 10;
constexpr quint32 kDataToEnd = 0xFFFFFFFFu;

QString tr(const char* text)
{
    return QCoreApplication::translate("Pf2Font", text);
}

void putU16(QByteArray* out, quint16 v)
{
    out->append(char(v >> 8));
    out->append(char(v & 0xFF));
}

void putU32(QByteArray* out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v & 0xFFFF));
}

// Copies exactly four tag characters without their terminator. The length counts the payload
// alone, not these eight header bytes.
void putSection(QByteArray* out, const char* tag, const QByteArray& payload)
{
    out->append(tag, 4);
    putU32(out, quint32(payload.size()));
    out->append(payload);
}

void putString(QByteArray* out, const char* tag, const QString& text)
{
    QByteArray payload = text.toUtf8();
    payload.append('\0');
    putSection(out, tag, payload);
}

// Keeps only the low 16 bits, so 65536 would be stored as 0; writePf2Font runs fitsU16 on the
// values before they get here.
void putNumber(QByteArray* out, const char* tag, int v)
{
    QByteArray payload;
    putU16(&payload, quint16(v));
    putSection(out, tag, payload);
}

bool fitsU16(int v)
{
    return v >= 0 && v <= 0xFFFF;
}

bool fitsS16(int v)
{
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}

// Bits run on across row ends: a 3 x 3 glyph takes (9 + 7) / 8 = 2 bytes, and the first pixel of
// its second row is bit 0x10 of byte 0. Needs width * height bytes in pixels, which the caller
// checks first.
QByteArray packRows(const Pf2Glyph& g)
{
    QByteArray bits((qsizetype(g.width) * g.height + 7) / 8, '\0');
    for (qsizetype i = 0; i < qsizetype(g.width) * g.height; ++i)
        if (g.pixels.at(i))
            bits[i >> 3] = char(uchar(bits[i >> 3]) | (0x80u >> (i & 7)));
    return bits;
}

} // namespace

platform::Result<QByteArray> writePf2Font(const Pf2Font& font)
{
    for (const int v : {font.pointSize, font.maxWidth, font.maxHeight, font.ascent, font.descent})
        if (!fitsU16(v))
            return platform::fail(tr("字体的尺寸 %1 超出了 PF2 的范围").arg(v));
    QByteArray head;
    putSection(&head, "FILE", QByteArrayLiteral("PFF2"));
    putString(&head, "NAME", font.name);
    putString(&head, "FAMI", font.family);
    putString(&head, "WEIG", font.weight);
    putString(&head, "SLAN", font.slant);
    putNumber(&head, "PTSZ", font.pointSize);
    putNumber(&head, "MAXW", font.maxWidth);
    putNumber(&head, "MAXH", font.maxHeight);
    putNumber(&head, "ASCE", font.ascent);
    putNumber(&head, "DESC", font.descent);

    const qsizetype indexBytes = font.glyphs.size() * kIndexEntry;
    // Offsets count from the start of the file, so the head must be complete and the index size
    // known before the first glyph is placed. With a 100-byte head and two glyphs the first lies
    // at 100 + 8 + 18 + 8 = 134; if it is 8 x 16 it takes 10 + 16 bytes and the second starts at
    // 160.
    qsizetype offset = head.size() + kSectionHeader + indexBytes + kSectionHeader;
    QByteArray index;
    QByteArray data;
    for (auto it = font.glyphs.cbegin(); it != font.glyphs.cend(); ++it) {
        const Pf2Glyph& g = it.value();
        const char32_t code = it.key();
        if (!fitsU16(g.width) || !fitsU16(g.height) || !fitsS16(g.xOffset) || !fitsS16(g.yOffset)
            || !fitsS16(g.advance) || g.pixels.size() != qsizetype(g.width) * g.height)
            return platform::fail(tr("U+%1 的字形超出了 PF2 的范围").arg(uint(code), 4, 16, QLatin1Char('0')));
        // Tested before the offset is narrowed to 32 bits, where a larger one would wrap.
        if (offset > qsizetype(std::numeric_limits<quint32>::max()))
            return platform::fail(tr("字体超过了 PF2 的 4 GiB 上限"));
        putU32(&index, quint32(code));
        index.append('\0');
        putU32(&index, quint32(offset));
        QByteArray glyph;
        putU16(&glyph, quint16(g.width));
        putU16(&glyph, quint16(g.height));
        // Signed values go out as two's complement: -3 becomes 0xFFFD.
        putU16(&glyph, quint16(qint16(g.xOffset)));
        putU16(&glyph, quint16(qint16(g.yOffset)));
        putU16(&glyph, quint16(qint16(g.advance)));
        glyph.append(packRows(g));
        data.append(glyph);
        offset += glyph.size();
    }
    QByteArray out = head;
    putSection(&out, "CHIX", index);
    out.append("DATA", 4);
    putU32(&out, kDataToEnd);
    out.append(data);
    return out;
}

// Works in two passes, because a glyph offset can be judged only once the start of DATA is known.
// Between FILE and DATA the sections may come in any order; unknown tags are skipped and a
// repeated one replaces the earlier value.
platform::Result<Pf2Font> readPf2Font(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    Pf2Font font;
    QByteArray index;
    bool sawIndex = false;
    bool sawData = false;
    qsizetype pos = 0;
    bool first = true;
    while (pos < size) {
        if (size - pos < kSectionHeader)
            return platform::fail(tr("第 %1 字节处的段头不完整").arg(pos));
        const QByteArray tag = data.mid(pos, 4);
        const quint32 length = qFromBigEndian<quint32>(bytes + pos + 4);
        pos += kSectionHeader;
        if (first) {
            // A file cut short here gives a shorter mid(), which fails the comparison.
            if (tag != "FILE" || length != 4 || data.mid(pos, 4) != "PFF2")
                return platform::fail(tr("不是 PF2 字体"));
            first = false;
            pos += 4;
            continue;
        }
        if (tag == "DATA") {
            if (length != kDataToEnd)
                return platform::fail(tr("DATA 段的长度不是 0xFFFFFFFF"));
            sawData = true;
            break;
        }
        if (length > quint32(size - pos))
            return platform::fail(tr("%1 段超出了文件").arg(QString::fromLatin1(tag)));
        const QByteArray payload = data.mid(pos, length);
        pos += length;
        auto text = [&]() { return QString::fromUtf8(payload.left(payload.indexOf('\0'))); };
        auto number = [&]() -> platform::Result<int> {
            if (payload.size() != 2)
                return platform::fail(tr("%1 段不是 2 字节").arg(QString::fromLatin1(tag)));
            return int(qFromBigEndian<quint16>(payload.constData()));
        };
        if (tag == "NAME")
            font.name = text();
        else if (tag == "FAMI")
            font.family = text();
        else if (tag == "WEIG")
            font.weight = text();
        else if (tag == "SLAN")
            font.slant = text();
        else if (tag == "CHIX") {
            // Whole entries only, so the index loop below can read nine bytes at every step.
            if (payload.size() % kIndexEntry != 0)
                return platform::fail(tr("CHIX 段的长度不是 9 的倍数"));
            index = payload;
            sawIndex = true;
        } else {
            int* field = tag == "PTSZ" ? &font.pointSize
                : tag == "MAXW"        ? &font.maxWidth
                : tag == "MAXH"        ? &font.maxHeight
                : tag == "ASCE"        ? &font.ascent
                : tag == "DESC"        ? &font.descent
                                       : nullptr;
            if (field) {
                const platform::Result<int> v = number();
                if (!v)
                    return platform::fail(v.error());
                *field = *v;
            }
        }
    }
    if (!sawIndex || !sawData)
        return platform::fail(tr("字体缺少 CHIX 或 DATA 段"));
    // The loop left pos just behind the DATA header.
    const qsizetype dataStart = pos;
    // Wider than a code point and starting at -1, so that U+0000 is accepted as a first entry.
    qint64 previous = -1;
    for (qsizetype i = 0; i < index.size(); i += kIndexEntry) {
        const auto* e = reinterpret_cast<const uchar*>(index.constData()) + i;
        const quint32 code = qFromBigEndian<quint32>(e);
        const quint32 offset = qFromBigEndian<quint32>(e + 5);
        const int entry = int(i / kIndexEntry);
        if (qint64(code) <= previous)
            return platform::fail(tr("CHIX 第 %1 项的字符 U+%2 没有大于前一项").arg(entry).arg(code, 4, 16, QLatin1Char('0')));
        previous = code;
        if (e[4] != 0)
            return platform::fail(tr("CHIX 第 %1 项的标志不是 0").arg(entry));
        // The ten header bytes must fit before they are read.
        if (qsizetype(offset) < dataStart || size - qsizetype(offset) < kGlyphHeader)
            return platform::fail(tr("U+%1 的字形不在 DATA 段内").arg(code, 4, 16, QLatin1Char('0')));
        const uchar* g = bytes + offset;
        Pf2Glyph glyph;
        glyph.width = qFromBigEndian<quint16>(g);
        glyph.height = qFromBigEndian<quint16>(g + 2);
        glyph.xOffset = qFromBigEndian<qint16>(g + 4);
        glyph.yOffset = qFromBigEndian<qint16>(g + 6);
        glyph.advance = qFromBigEndian<qint16>(g + 8);
        const qsizetype count = qsizetype(glyph.width) * glyph.height;
        // Compared in bits and before the pixels are allocated: 9 pixels pass with 2 bytes left
        // (16 bits) but not with 1.
        if ((size - offset - kGlyphHeader) * 8 < count)
            return platform::fail(tr("U+%1 的字形超出了文件").arg(code, 4, 16, QLatin1Char('0')));
        glyph.pixels = QByteArray(count, '\0');
        // Mirrors packRows: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
        for (qsizetype p = 0; p < count; ++p)
            glyph.pixels[p] = char((g[kGlyphHeader + (p >> 3)] >> (7 - (p & 7))) & 1);
        font.glyphs.insert(char32_t(code), glyph);
    }
    return font;
}

Pf2Font pf2FromBootFont(const BootFont& font, const QList<char32_t>& characters, const QString& family)
{
    Pf2Font out;
    out.family = family;
    out.pointSize = font.height();
    out.name = QStringLiteral("%1 Regular %2").arg(family).arg(font.height());
    int ascent = 0;
    int descent = 0;
    for (const char32_t c : characters) {
        if (out.glyphs.contains(c))
            continue;
        Pf2Glyph g;
        if (const BootGlyph* b = font.glyph(c)) {
            g.width = b->width;
            g.height = b->height;
            g.xOffset = b->xOffset;
            g.yOffset = b->yOffset;
            g.advance = b->advance;
            g.pixels = QByteArray(b->levels.size(), '\0');
            // Doubling the level avoids rounding half of an odd maximum: with a maximum of 15,
            // level 7 gives 14 and stays clear, 8 gives 16 and is set.
            for (qsizetype i = 0; i < b->levels.size(); ++i)
                g.pixels[i] = 2 * int(b->levels.at(i)) >= BootFont::kMaxLevel ? 1 : 0;
            // yOffset is the bitmap's bottom edge, so a glyph 12 high at -3 reaches 9 above the
            // base line and 3 below. Both extremes start at 0 and so never go negative, which the
            // writer would refuse. Glyphs without a bitmap do not count.
            if (g.width > 0 && g.height > 0) {
                ascent = std::max(ascent, g.yOffset + g.height);
                descent = std::max(descent, -g.yOffset);
            }
            out.maxWidth = std::max(out.maxWidth, g.width);
            out.maxHeight = std::max(out.maxHeight, g.height);
        }
        out.glyphs.insert(c, g);
    }
    out.ascent = ascent;
    out.descent = descent;
    return out;
}
