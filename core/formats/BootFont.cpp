/*
 * Turns the bytes of a bit-packed boot font into glyphs with one level per pixel, then measures
 * and draws text with them. Loading checks the header, rebuilds the glyph offsets from the
 * character table and decodes each glyph between its offset and the next. Measuring and drawing
 * share one lookup and skip characters without a glyph, so their widths agree. A load that fails
 * while parsing leaves the font empty.
 */
#include "core/formats/BootFont.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kHeaderBytes = 11;
constexpr int kEntryBytes = 5;
// In run-coded glyphs a 4-bit code above the highest level starts a run of pixels instead of
// giving one.
constexpr int kRunBlack = BootFont::kMaxLevel + 1;
constexpr int kRunFull = BootFont::kMaxLevel + 2;

// Reads bit fields from the lowest bit of each byte upward; reading past
// the end sets failed and gives 0.
class BitReader {
public:
    BitReader(const uchar* data, qsizetype size)
        : m_data(data)
        , m_bits(size * 8)
    {
    }
    // The first bit read becomes the lowest of the result: from the byte 0x16, take(2) gives 2 and
    // the following take(3) gives 5.
    unsigned take(int bits)
    {
        if (bits <= 0)
            return 0;
        if (m_pos + bits > m_bits) {
            failed = true;
            // Moving to the end makes later reads fail too, so a caller may read several fields
            // and test failed once.
            m_pos = m_bits;
            return 0;
        }
        unsigned v = 0;
        for (int i = 0; i < bits; ++i, ++m_pos)
            v |= unsigned((m_data[m_pos >> 3] >> (m_pos & 7)) & 1) << i;
        return v;
    }
    // Two's complement in the given width: three bits 110 read as 6 and become 6 - 8 = -2.
    int takeSigned(int bits)
    {
        const unsigned v = take(bits);
        if (bits > 0 && (v & (1u << (bits - 1))))
            return int(v) - (1 << bits);
        return int(v);
    }
    bool failed = false;

private:
    const uchar* m_data;
    qsizetype m_bits;
    qsizetype m_pos = 0;
};

bool decodeGlyph(const uchar* data, qsizetype size, BootGlyph* g)
{
    BitReader r(data, size);
    const unsigned type = r.take(2);
    // One width of 1 to 8 bits serves all five metrics that follow, so their order here is the
    // order in the data.
    const int bits = int(r.take(3)) + 1;
    if (type > 1)
        return false;
    g->width = int(r.take(bits));
    g->height = int(r.take(bits));
    g->xOffset = r.takeSigned(bits);
    g->yOffset = r.takeSigned(bits);
    g->advance = r.takeSigned(bits);
    // Failed reads give 0, so without this test a cut-off header could pass for an empty glyph.
    if (r.failed)
        return false;
    const int n = g->width * g->height; // at most 255 * 255
    g->levels = QByteArray(n, '\0');
    char* out = g->levels.data();
    if (type == 0) {
        for (int i = 0; i < n; ++i)
            out[i] = r.take(1) ? char(BootFont::kMaxLevel) : char(0);
    } else {
        // Pixels run row by row without a break, so a run may continue into the next row.
        for (int i = 0; i < n;) {
            const int v = int(r.take(4));
            if (r.failed)
                break;
            if (v <= BootFont::kMaxLevel) {
                out[i++] = char(v);
                continue;
            }
            const char fill = v == kRunBlack ? char(0) : char(BootFont::kMaxLevel);
            // The stored count is three less than the run's length, 3 to 10 pixels: a stored 2
            // means 5. The loop below cuts a run off at the glyph's last pixel.
            int count = int(r.take(3)) + 3;
            while (i < n && count--)
                out[i++] = fill;
        }
    }
    return !r.failed;
}

} // namespace

platform::Result<void> BootFont::load(const QByteArray& data)
{
    // Header values are stored before the table is checked, so every failure past that point has
    // to reset them along with the glyphs.
    auto fail = [&](const QString& why) -> platform::Result<void> {
        m_glyphs.clear();
        m_unreachable.clear();
        m_height = m_baseline = m_lineHeight = 0;
        return platform::fail(why);
    };
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    if (size < kHeaderBytes || qFromLittleEndian<quint32>(bytes) != kBootFontMagic)
        return fail(QCoreApplication::translate("BootFont", "不是启动字体"));
    const quint32 entries = qFromLittleEndian<quint32>(bytes + 4);
    // Dividing the file's room avoids multiplying an unchecked count: a file of 21 bytes has room
    // for (21 - 11) / 5 = 2 entries.
    if (entries == 0 || entries > quint32((size - kHeaderBytes) / kEntryBytes))
        return fail(QCoreApplication::translate("BootFont", "字符表超出了文件"));
    // The three metrics are signed bytes: a stored 200 reads as -56, which is refused as a height,
    // while a negative base line is accepted.
    m_height = int(qint8(bytes[8]));
    m_baseline = int(qint8(bytes[9]));
    m_lineHeight = int(qint8(bytes[10]));
    if (m_height <= 0 || m_lineHeight <= 0)
        return fail(QCoreApplication::translate("BootFont", "字体没有高度"));

    const qsizetype dataStart = kHeaderBytes + qsizetype(entries) * kEntryBytes;
    // The table keeps only the low 19 bits of each offset; glyph data follows
    // in table order, so a font larger than 512 KiB is read by carrying the
    // lost high bits over from one entry to the next.
    QList<qsizetype> offsets(entries + 1);
    QList<char32_t> codes(entries);
    qsizetype carry = 0;
    qsizetype last = 0;
    for (quint32 i = 0; i < entries; ++i) {
        const uchar* e = bytes + kHeaderBytes + qsizetype(i) * kEntryBytes;
        // An entry is 40 bits, little-endian: the low 21 hold the character, the high 19 the
        // offset from the start of the file.
        const quint64 v = quint64(e[0]) | (quint64(e[1]) << 8) | (quint64(e[2]) << 16) | (quint64(e[3]) << 24)
            | (quint64(e[4]) << 32);
        codes[i] = char32_t(v & 0x1FFFFF);
        qsizetype offset = carry + qsizetype(v >> 21);
        // A smaller offset than the one before means the 19 bits wrapped: 100 after 524000 stands
        // for 524288 + 100 = 524388, and the carry stays for the entries after it.
        if (i > 0 && offset < last) {
            carry += kBootFontReach;
            offset += kBootFontReach;
        }
        offsets[i] = last = offset;
    }
    // The extra element closes the last glyph, whose data runs to the end of the file.
    offsets[entries] = size;
    QHash<char32_t, BootGlyph> glyphs;
    glyphs.reserve(entries);
    char32_t previous = 0;
    m_unreachable.clear();
    for (quint32 i = 0; i < entries; ++i) {
        const char32_t code = codes[i];
        const qsizetype offset = offsets[i];
        const qsizetype end = offsets[i + 1];
        // Characters must rise strictly, which also refuses duplicates, and the bounds keep the
        // decoder inside the file.
        if ((i > 0 && code <= previous) || offset < dataStart || end < offset || end > size)
            return fail(QCoreApplication::translate("BootFont", "字符表第 %1 项已损坏").arg(i));
        previous = code;
        BootGlyph g;
        if (!decodeGlyph(bytes + offset, end - offset, &g))
            return fail(QCoreApplication::translate("BootFont", "U+%1 的字形已损坏").arg(uint(code), 4, 16, QLatin1Char('0')));
        // The boot loader finds no glyph whose data starts beyond the
        // offset's 19 bits: the boot screen draws nothing for it.
        if (offset >= kBootFontReach) {
            // Being left out of m_glyphs, such a character also counts as missing and takes no
            // width.
            m_unreachable.append(code);
            continue;
        }
        glyphs.insert(code, std::move(g));
    }
    m_glyphs = std::move(glyphs);
    return {};
}

platform::Result<void> BootFont::loadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(f.errorString());
    // The size is tested before reading, so an oversized file is never brought into memory. Up to
    // here a failure leaves earlier glyphs in place.
    if (f.size() > kMaxFileBytes)
        return platform::fail(QCoreApplication::translate("BootFont", "字体文件超过 %1 字节").arg(kMaxFileBytes));
    return load(f.readAll());
}

// The pointer leads into m_glyphs and holds only until the glyphs change, as on the next load.
const BootGlyph* BootFont::glyph(char32_t c) const
{
    const auto it = m_glyphs.constFind(c);
    return it == m_glyphs.cend() ? nullptr : &it.value();
}

QList<char32_t> BootFont::characters() const
{
    // The hash gives its keys in no fixed order.
    QList<char32_t> list = m_glyphs.keys();
    std::sort(list.begin(), list.end());
    return list;
}

int BootFont::textWidth(const QString& text) const
{
    int w = 0;
    // UCS-4 makes a surrogate pair one character, matching the table's codes.
    for (const char32_t c : text.toUcs4())
        if (const BootGlyph* g = glyph(c))
            w += g->advance;
    return w;
}

void BootFont::draw(QImage* image, QPoint at, const QString& text, QRgb color) const
{
    if (!image || image->isNull() || isNull())
        return;
    const QImage::Format format = image->format();
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    // Rows are written as 32-bit QRgb values below, so other formats are left untouched.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && !premultiplied)
        return;
    const int cr = qRed(color), cg = qGreen(color), cb = qBlue(color);
    int penX = at.x();
    // The base line lies height - baseline rows below the cell's top.
    const int baseY = at.y() + m_height - m_baseline;
    for (const char32_t c : text.toUcs4()) {
        const BootGlyph* g = glyph(c);
        if (!g)
            continue;
        const int left = penX + g->xOffset;
        // A positive yOffset raises the glyph: with baseY 22, height 10 and yOffset 2 it covers
        // rows 10 to 19.
        const int top = baseY - g->yOffset - g->height;
        for (int y = 0; y < g->height; ++y) {
            const int iy = top + y;
            if (iy < 0 || iy >= image->height())
                continue;
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(iy));
            for (int x = 0; x < g->width; ++x) {
                const int ix = left + x;
                const int level = g->levels.at(y * g->width + x);
                if (level == 0 || ix < 0 || ix >= image->width())
                    continue;
                const QRgb was = row[ix];
                const auto mix = [level](int under, int over) {
                    return under + ((over - under) * level + kMaxLevel / 2) / kMaxLevel;
                };
                if (format == QImage::Format_RGB32) {
                    row[ix] = qRgb(mix(qRed(was), cr), mix(qGreen(was), cg), mix(qBlue(was), cb));
                } else {
                    // Over a transparent picture: the glyph's level becomes
                    // coverage, so the picture can be laid over any background.
                    const QRgb plain = premultiplied ? qUnpremultiply(was) : was;
                    const int a = qAlpha(plain);
                    const int cover = (255 * level + kMaxLevel / 2) / kMaxLevel;
                    // Source-over blending: over a fully transparent pixel outA equals cover and
                    // the colour comes out unchanged; over an opaque one outA stays 255.
                    const int outA = cover + a * (255 - cover) / 255;
                    QRgb out = 0;
                    if (outA > 0) {
                        const auto blend = [&](int under, int over) {
                            return (over * cover + under * a * (255 - cover) / 255 + outA / 2) / outA;
                        };
                        out = qRgba(blend(qRed(plain), cr), blend(qGreen(plain), cg), blend(qBlue(plain), cb), outA);
                    }
                    row[ix] = premultiplied ? qPremultiply(out) : out;
                }
            }
        }
        // The pen moves on even when the glyph lay outside the image, so later characters keep
        // their places.
        penX += g->advance;
    }
}

QList<char32_t> BootFont::missing(const QString& text) const
{
    return missingCharacters(text, characters());
}

QList<char32_t> missingCharacters(const QString& text, const QList<char32_t>& characters)
{
    QList<char32_t> have = characters;
    // The binary search below needs sorted input, and callers may pass the characters in any
    // order.
    std::sort(have.begin(), have.end());
    QList<char32_t> missing;
    for (const char32_t c : text.toUcs4()) {
        // Spaces, including the ideographic U+3000, and control characters are not reported,
        // whether or not the font has them.
        if (c <= 0x20 || c == 0x7F || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control)
            continue;
        // Each character is listed once, in the order of its first appearance.
        if (!std::binary_search(have.cbegin(), have.cend(), c) && !missing.contains(c))
            missing.append(c);
    }
    return missing;
}
