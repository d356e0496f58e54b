/*
 * Renders the requested characters with FreeType and packs them into a boot font file. Each bitmap
 * becomes a Glyph of levels 0..13, is cropped by cropToInk and turned into a bit stream by
 * encodeGlyph; assembleBootFont then joins header, table and glyph data. Rendering and assembling
 * are separate, so one rendering can be assembled again with another keep list. The glyphs must
 * stay in the code order that the sort in renderBootFont gives them, since the table is written in
 * that order. The last two functions turn text or a range list into characters for a request.
 */
#include "core/formats/BootFontBuilder.h"

#include "core/formats/BootFont.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

namespace {

constexpr int kMaxLevel = 13;      // full ink; 14 and 15 start runs
constexpr int kRunClear = kMaxLevel + 1;
constexpr int kRunFull = kMaxLevel + 2;
constexpr int kLevelBits = 4;
constexpr int kRunCountBits = 3;
// A 3-bit count holds 0..7 and stands for 3..10 pixels, so at most (1 << 3) + 1 = 9 more can
// follow the first one.
constexpr int kLongestRepeat = (1 << kRunCountBits) + 1; // pixels after the first of a run
// The stream stores the field width minus one in 3 bits, which can express widths of 1 to 8 bits.
constexpr int kMaxFieldBits = 8;

// The working form of a glyph between FreeType's bitmap and its encoded bytes. Size, offsets and
// levels describe one box, so they have to change together, as they do in cropToInk.
struct Glyph {
    char32_t code = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0; // pen to the bitmap's left column
    int yOffset = 0; // base line to the bitmap's bottom row
    int advance = 0;
    QByteArray levels; // width * height, 0..kMaxLevel
};

// Appends bit fields from the lowest bit of each byte upward.
class BitWriter {
public:
    // Writes the low bits of value, lowest first: put(3, 5) on an empty stream gives 0x05, and
    // put(2, 1) after it makes that 0x0D. Higher bits of value are dropped, which leaves negative
    // numbers in two's complement.
    void put(int bits, quint32 value)
    {
        for (int i = 0; i < bits; ++i, ++m_pos) {
            // A byte is added just when its first bit is due, so the stream ends without a spare
            // byte and the unused high bits of the last one stay 0.
            if ((m_pos & 7) == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes[m_pos >> 3] = char(quint8(m_bytes[m_pos >> 3]) | (1u << (m_pos & 7)));
        }
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

int unsignedBits(int v)
{
    int bits = 0;
    for (unsigned u = unsigned(v); u; u >>= 1)
        ++bits;
    return bits;
}

// Bits of the shortest two's complement form (0 needs none).
int signedBits(int v)
{
    if (v == 0)
        return 0;
    // Inverting a negative number gives the magnitude its bits must hold, plus one for the sign:
    // -3 becomes 2, so 3 bits. 127 takes 8 bits and 128 takes 9, more than a field may have.
    return unsignedBits(v < 0 ? ~v : v) + 1;
}

// Owns the FreeType handles, so that each return from renderBootFont releases them. The face goes
// first, because FT_Done_FreeType also destroys the faces of its library and would leave this
// handle dangling.
struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Library()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

// Cuts the glyph to the box of its set pixels; an empty glyph keeps no
// pixels and sits on the pen at the base line.
void cropToInk(Glyph* g)
{
    const auto rowEmpty = [g](int y) {
        for (int x = 0; x < g->width; ++x)
            if (g->levels[y * g->width + x])
                return false;
        return true;
    };
    const auto columnEmpty = [g](int x) {
        for (int y = 0; y < g->height; ++y)
            if (g->levels[y * g->width + x])
                return false;
        return true;
    };
    // The far edges are found first. In a blank glyph bottom and right fall to 0, and as left and
    // top stop there, both sizes come out 0.
    int bottom = g->height; // rows kept: [top, bottom)
    while (bottom > 0 && rowEmpty(bottom - 1))
        --bottom;
    int right = g->width;
    while (right > 0 && columnEmpty(right - 1))
        --right;
    int left = 0;
    while (left < right && columnEmpty(left))
        ++left;
    int top = 0;
    while (top < bottom && rowEmpty(top))
        ++top;
    const int width = right - left;
    const int height = bottom - top;
    if (width == 0 || height == 0) {
        *g = {g->code, 0, 0, 0, 0, g->advance, {}};
        return;
    }
    if (width == g->width && height == g->height)
        return;
    QByteArray cut(qsizetype(width) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cut[y * width + x] = g->levels[(y + top) * g->width + x + left];
    g->xOffset += left;
    // The offset counts to the bottom row, so it rises by the rows cut below. With 10 rows, top 1
    // and 7 rows kept, 10 - 7 - 1 = 2 rows went, and an offset of -2 becomes 0.
    g->yOffset += g->height - height - top;
    g->width = width;
    g->height = height;
    g->levels = cut;
}

// The glyph's data, or empty when a value needs more than 8 bits.
QByteArray encodeGlyph(const Glyph& g)
{
    // One level strictly between 0 and 13 is enough to need the 4-bit form; otherwise a bit per
    // pixel loses nothing.
    bool grey = false;
    for (const char c : g.levels)
        if (c != 0 && c != kMaxLevel)
            grey = true;
    int bits = std::max({unsignedBits(g.width), unsignedBits(g.height), signedBits(g.advance), signedBits(g.xOffset),
                         signedBits(g.yOffset)});
    // A blank glyph with no advance would need 0 bits, which the "minus one" field cannot hold.
    bits = std::max(bits, 1);
    // An empty result can stand for failure, since the fields of a good glyph already take at
    // least 10 bits.
    if (bits > kMaxFieldBits)
        return {};
    BitWriter w;
    w.put(2, grey ? 1 : 0);
    w.put(3, quint32(bits - 1));
    w.put(bits, quint32(g.width));
    w.put(bits, quint32(g.height));
    w.put(bits, quint32(g.xOffset));
    w.put(bits, quint32(g.yOffset));
    w.put(bits, quint32(g.advance));
    if (!grey) {
        for (const char c : g.levels)
            w.put(1, c ? 1 : 0);
        return w.bytes();
    }
    // Levels one by one, but a clear or full pixel followed by 2 to 9 more
    // of the same becomes one run code with its length.
    struct Code {
        int value;
        int count; // -1: a plain level
    };
    QList<Code> codes;
    int last = -1;
    int repeats = 0;
    // Ends the current run. Its first pixel is already in codes as a plain level, so a long enough
    // run replaces that entry: 5 clear pixels have repeats 4 and become {14, 2}. With one repeat,
    // the second pixel is added as a plain level instead.
    const auto close = [&]() {
        if (repeats >= 2)
            codes.back() = {last == 0 ? kRunClear : kRunFull, repeats - 2};
        else if (repeats == 1)
            codes.append({last, -1});
        repeats = 0;
    };
    for (const char c : g.levels) {
        const int v = c;
        // Grey levels are not collected into runs. A run that is full at 10 pixels ends here too,
        // and the next equal pixel starts a new one.
        if (v == last && (v == 0 || v == kMaxLevel) && repeats < kLongestRepeat) {
            ++repeats;
        } else {
            close();
            codes.append({v, -1});
        }
        last = v;
    }
    // The last run is still open when the pixels end.
    close();
    for (const Code& c : codes) {
        w.put(kLevelBits, quint32(c.value));
        if (c.count >= 0)
            w.put(kRunCountBits, quint32(c.count));
    }
    return w.bytes();
}

} // namespace

platform::Result<RenderedBootFont> renderBootFont(const BootFontRequest& request)
{
    Library ft;
    if (FT_Init_FreeType(&ft.lib) != 0)
        return platform::fail(QCoreApplication::translate("BootFontBuilder", "无法启动 FreeType"));
    // FreeType reads from this buffer without copying it, so request.fontData must stay unchanged
    // until ft is destroyed.
    if (const FT_Error err = FT_New_Memory_Face(ft.lib, reinterpret_cast<const FT_Byte*>(request.fontData.constData()),
                                                FT_Long(request.fontData.size()), request.faceIndex, &ft.face);
        err != 0)
        return platform::fail(QCoreApplication::translate("BootFontBuilder", "字体文件无法作为字体读取（FreeType 错误 %1）").arg(err));
    int size = request.pixelSize;
    if (size <= 0 && ft.face->num_fixed_sizes > 0)
        size = ft.face->available_sizes[0].height;
    if (size <= 0)
        return platform::fail(QCoreApplication::translate("BootFontBuilder", "没有给出字号，字体也没有固定字号"));
    if (const FT_Error err = FT_Set_Pixel_Sizes(ft.face, FT_UInt(size), 0); err != 0)
        return platform::fail(QCoreApplication::translate("BootFontBuilder", "字体无法设为 %1 像素（FreeType 错误 %2）").arg(size).arg(err));

    // Sorting here gives the code order the table needs, and dropping repeats keeps a character
    // from getting two entries.
    QList<char32_t> wanted = request.characters;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    FT_Int32 flags = FT_LOAD_RENDER;
    if (request.noBitmap)
        flags |= FT_LOAD_NO_BITMAP;
    flags |= request.autohint ? FT_LOAD_FORCE_AUTOHINT : FT_LOAD_NO_AUTOHINT;

    RenderedBootFont built;
    built.lineHeight = request.lineHeight;
    QList<Glyph> glyphs;
    for (const char32_t c : wanted) {
        // Index 0 is the face's "missing glyph" picture. FT_Load_Char would load it without an
        // error, so it is ruled out first.
        if (FT_Get_Char_Index(ft.face, FT_ULong(c)) == 0 || FT_Load_Char(ft.face, FT_ULong(c), flags) != 0) {
            built.missing.append(c);
            continue;
        }
        FT_GlyphSlot slot = ft.face->glyph;
        if (request.bold)
            FT_GlyphSlot_Embolden(slot);
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g;
        g.code = c;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        // FreeType gives the advance in 1/64 pixel; the fraction is cut off, so 600 becomes 9.
        g.advance = int(double(slot->advance.x) / 64.0);
        g.xOffset = slot->bitmap_left;
        g.yOffset = slot->bitmap_top - int(bm.rows);
        g.levels = QByteArray(qsizetype(g.width) * g.height, '\0');
        for (int y = 0; y < g.height; ++y) {
            // Rows lie pitch bytes apart, which can be more than the pixels of a row take up.
            const unsigned char* row = bm.buffer + qptrdiff(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // One-bit pixels start at the highest bit of a byte and become 0 or 13. Grey
                // values are scaled by 14 / 256: 18 gives 0, 128 gives 7 and 255 gives 13.
                int level = 0;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    level = ((row[x >> 3] >> (7 - (x & 7))) & 1) * kMaxLevel;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    level = row[x] * (kMaxLevel + 1) / 256;
                g.levels[y * g.width + x] = char(level);
            }
        }
        cropToInk(&g);
        glyphs.append(std::move(g));
    }

    // Placement comes after cropping because it counts ink width: 7 columns with prop 2 advance by
    // 9.
    for (Glyph& g : glyphs) {
        if (request.prop) {
            g.advance = g.width ? g.width + request.prop : request.spaceWidth;
            g.xOffset = request.prop;
        }
        QByteArray encoded = encodeGlyph(g);
        if (encoded.isEmpty()) {
            built.missing.append(g.code);
            continue;
        }
        built.glyphs.append({g.code, g.yOffset, g.height + g.yOffset, std::move(encoded)});
    }
    // The list was filled by two passes, first for characters the face lacks and then for values
    // that do not fit, so its order is restored here.
    std::sort(built.missing.begin(), built.missing.end());
    return built;
}

QByteArray assembleBootFont(const RenderedBootFont& rendered, const QList<char32_t>& keep)
{
    QList<const RenderedBootGlyph*> kept;
    kept.reserve(rendered.glyphs.size());
    // Starting both at 0 keeps the base line inside the font's height, even if the kept glyphs all
    // lie above it.
    int lowest = 0;  // lowest bitmap bottom relative to the base line
    int highest = 0; // highest bitmap top
    for (const RenderedBootGlyph& g : rendered.glyphs) {
        if (!keep.isEmpty() && !std::binary_search(keep.cbegin(), keep.cend(), g.code))
            continue;
        kept.append(&g);
        lowest = std::min(lowest, g.bottom);
        highest = std::max(highest, g.top);
    }
    const int height = highest - lowest;
    BitWriter header;
    header.put(32, kBootFontMagic);
    header.put(32, quint32(kept.size()));
    // With a lowest bottom of -4 and a highest top of 12, the height is 16, the baseline 4 and the
    // default line height 18.
    header.put(8, quint32(height) & 0xFF);
    header.put(8, quint32(-lowest) & 0xFF);
    header.put(8, quint32(rendered.lineHeight ? rendered.lineHeight : height + 2) & 0xFF);
    QByteArray out = header.bytes();
    // The table keeps 19 bits of each offset: glyph data from 512 KiB on is
    // written all the same, and cannot be reached (BootFont.h).
    qint64 offset = out.size() + qint64(kept.size()) * 5;
    // An entry is 21 + 19 = 40 bits, so the table ends on a whole byte. With 100 glyphs the first
    // glyph data lies at 11 + 500 = 511.
    BitWriter table;
    for (const RenderedBootGlyph* g : kept) {
        table.put(21, quint32(g->code));
        table.put(19, quint32(offset) & 0x7FFFF);
        offset += g->data.size();
    }
    out += table.bytes();
    out.reserve(qsizetype(offset));
    for (const RenderedBootGlyph* g : kept)
        out += g->data;
    return out;
}

platform::Result<BuiltBootFont> buildBootFont(const BootFontRequest& request)
{
    const platform::Result<RenderedBootFont> rendered = renderBootFont(request);
    if (!rendered)
        return platform::fail(rendered.error());
    BuiltBootFont built;
    built.bytes = assembleBootFont(*rendered);
    built.missing = rendered->missing;
    return built;
}

platform::Result<QList<char32_t>> charactersOfText(const QByteArray& utf8)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // The decoder does its work during this conversion to QString, so hasError can be asked only
    // afterwards.
    const QString text = decode(utf8);
    if (decode.hasError()) {
        // Find the first byte that breaks the text, for the message.
        qsizetype bad = 0;
        for (qsizetype i = 1; i <= utf8.size(); ++i) {
            QStringDecoder probe(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            (void)QString(probe(utf8.left(i)));
            if (probe.hasError()) {
                bad = i - 1;
                break;
            }
        }
        return platform::fail(QCoreApplication::translate("BootFontBuilder", "文字不是 UTF-8（第 %1 字节）").arg(bad));
    }
    QList<char32_t> out;
    for (const char32_t c : text.toUcs4())
        if (c >= 0x20)
            out.append(c);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

platform::Result<QList<char32_t>> characterRanges(const QString& list)
{
    QList<char32_t> out;
    // "0x1F" gives 31, "017" gives 15 and a lone "0" stays decimal. "08" fails, as 8 is no octal
    // digit.
    const auto number = [](QString t, bool* ok) -> qint64 {
        t = t.trimmed();
        int base = 10;
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            t = t.mid(2);
        } else if (t.size() > 1 && t.startsWith(QLatin1Char('0'))) {
            base = 8;
            t = t.mid(1);
        }
        // The upper bound is the last Unicode code point; it also limits how long the loop over a
        // range can run.
        const qint64 v = t.toLongLong(ok, base);
        *ok = *ok && v >= 0 && v <= 0x10FFFF;
        return v;
    };
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool ok1 = false;
        bool ok2 = true;
        const qint64 first = number(ends.value(0), &ok1);
        const qint64 last = ends.size() == 2 ? number(ends.value(1), &ok2) : first;
        if (!ok1 || !ok2 || ends.size() > 2 || last < first)
            return platform::fail(QStringLiteral("\"%1\" is not a character or range").arg(part));
        for (qint64 c = first; c <= last; ++c)
            out.append(char32_t(c));
    }
    // Order and repeats are kept as listed; renderBootFont sorts its own copy and drops repeats.
    return out;
}
