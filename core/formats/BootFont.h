#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

// The boot font format (16x16.fnt, gfxboot's bitmap font; BootFontBuilder.h
// writes it) and its drawing as the boot screen draws it.
//
// Layout, all little-endian:
//   header (11 bytes): magic 0xD2828E06, entry count (32 bits), font height,
//     baseline (the rows below the base line), line height (one byte each);
//   character table: one 5-byte entry per character, sorted by code, the
//     code in the low 21 bits and the offset of its glyph data in the file in
//     the high 19 bits;
//   glyph data, a bit stream read from the lowest bit of each byte: type (2
//     bits: 0 one bit a pixel, 1 grey levels), field width minus one (3
//     bits), then width, height (unsigned), x offset, y offset, advance
//     (signed), each of that width; then the pixels row by row: type 0 one
//     bit each, type 1 a 4-bit level 0..13 each, where 14 and 15 start a run
//     of 0 or 13 whose length minus 3 follows in 3 bits.
//
// A damaged file is refused with a reason, never read beyond its end.

struct BootGlyph {
    int width = 0;
    int height = 0;
    int xOffset = 0;  // from the pen to the bitmap's left column
    int yOffset = 0;  // from the base line up to the bitmap's bottom row
    int advance = 0;  // how far the pen moves
    QByteArray levels; // width * height grey levels, 0 (clear) .. kMaxLevel (full)
};

// Glyph data starting this far into the file or beyond cannot be reached
// through the table's 19-bit offsets: the boot screen shows nothing for
// those characters (the builder writes them all the same).
inline constexpr qsizetype kBootFontReach = qsizetype(1) << 19;

// The marks of a usable boot font: the magic number its header starts with,
// and the fewest character entries it holds. Its size alone has no limit (the
// boot loader takes a font of several hundred KiB); what counts is the whole
// theme archive (BootLimits.h).
inline constexpr quint32 kBootFontMagic = 0xD2828E06u; // bytes 06 8E 82 D2
inline constexpr quint32 kBootFontMinEntries = 96;     // more than the 95 printable ASCII characters

// The characters of text (a menu's titles) that characters lacks, each once
// in order of first use; blanks and control characters are left out.
QList<char32_t> missingCharacters(const QString& text, const QList<char32_t>& characters);

class BootFont {
public:
    static constexpr int kMaxLevel = 13;
    // Largest font file read.
    static constexpr qint64 kMaxFileBytes = 8ll * 1024 * 1024;

    // Reads the font from its bytes or its file. On failure the result holds
    // the reason; bytes that are refused leave the font empty.
    platform::Result<void> load(const QByteArray& data);
    platform::Result<void> loadFile(const QString& path);

    bool isNull() const { return m_glyphs.isEmpty(); }
    int height() const { return m_height; }
    int baseline() const { return m_baseline; }
    int lineHeight() const { return m_lineHeight; }
    int count() const { return int(m_glyphs.size()); }
    bool contains(char32_t c) const { return m_glyphs.contains(c); }
    const BootGlyph* glyph(char32_t c) const;
    // The characters the boot screen can draw (those whose glyph lies within
    // kBootFontReach), sorted.
    QList<char32_t> characters() const;
    // Characters the file holds whose glyph the boot screen cannot reach.
    const QList<char32_t>& unreachable() const { return m_unreachable; }

    // The width of a text as the theme program's strsize gives it: the sum
    // of the advances; a character the font lacks adds nothing.
    int textWidth(const QString& text) const;

    // Draws one line of text with its cell's top-left corner at `at`, as the
    // boot screen does: each glyph's levels blend color over what is there
    // (level / kMaxLevel); characters the font lacks draw nothing and take
    // no room. Into an ARGB32 picture (premultiplied or not) or an RGB32 one.
    void draw(QImage* image, QPoint at, const QString& text, QRgb color) const;

    // The characters of text the font lacks, each once, in order; blanks and
    // control characters are left out.
    QList<char32_t> missing(const QString& text) const;

private:
    int m_height = 0;
    int m_baseline = 0;
    int m_lineHeight = 0;
    QHash<char32_t, BootGlyph> m_glyphs;
    QList<char32_t> m_unreachable;
};
