#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Builds a boot font (the format BootFont.h reads) from a font file with
// FreeType, in-process.
//
// Each character asked for is rendered at the pixel size (outlines only,
// with the automatic hinter when autohint, anti-aliased), emboldened when
// bold, its levels scaled from 256 to 14 (0..13), and cut to the box of its
// set pixels (an empty glyph keeps no pixels and sits at the pen on the base
// line). The font's height runs from the lowest glyph bottom to the highest
// glyph top (the base line always inside), its baseline is the rows below
// the base line. With prop set, every
// glyph starts prop pixels after the pen and advances its width plus prop
// (an empty glyph such as the blank advances spaceWidth). A glyph is stored
// one bit a pixel when it has no level between clear and full, else in
// 4-bit levels with runs of 3 to 10 clear or full pixels packed into one
// code and a 3-bit count. Characters the face lacks, and glyphs whose values
// do not fit 8-bit fields, are left out.
struct BootFontRequest {
    QByteArray fontData;   // the whole font file
    int faceIndex = 0;     // the face of a collection
    int pixelSize = 0;     // 0: the face's first fixed size
    bool bold = false;
    int lineHeight = 18;   // 0: the font's height plus 2
    int prop = 2;          // 0: the face's own placement and advances
    int spaceWidth = 4;
    bool noBitmap = true;  // render outlines even where the face has bitmaps
    bool autohint = true;  // force FreeType's automatic hinter
    QList<char32_t> characters; // any order; repeats are ignored
};

struct BuiltBootFont {
    QByteArray bytes;
    QList<char32_t> missing; // asked for, but not in the font (sorted)
    // Left out so that the characters the boot screen needs lie within the
    // reach of the table's offsets (sorted; see BootFontFit.h). Empty from
    // buildBootFont, which keeps every character the face has.
    QList<char32_t> leftOut;
};

// One rendered and encoded glyph, before the file is put together.
struct RenderedBootGlyph {
    char32_t code = 0;
    int bottom = 0;  // lowest row of its bitmap relative to the base line
    int top = 0;     // highest row
    QByteArray data; // its glyph data as stored in the file
};

// Every glyph of a request, sorted by code, with the characters the face
// lacks (or whose values do not fit) in missing.
struct RenderedBootFont {
    QList<RenderedBootGlyph> glyphs;
    QList<char32_t> missing;
    int lineHeight = 18; // as asked (0: the kept glyphs' height plus 2)
};

// A failure when the font data cannot be opened as a font or the size cannot
// be set; the text says why.
platform::Result<RenderedBootFont> renderBootFont(const BootFontRequest& request);

// The font file of the rendered glyphs whose codes keep lists (sorted; empty
// keeps every glyph): the height and baseline are those of the kept glyphs,
// and the glyph data lies in code order after the table.
QByteArray assembleBootFont(const RenderedBootFont& rendered, const QList<char32_t>& keep = {});

// renderBootFont and assembleBootFont of every glyph.
platform::Result<BuiltBootFont> buildBootFont(const BootFontRequest& request);

// Every character of UTF-8 text from U+0020 up (a byte-order mark counts as
// a character; line ends and other control characters do not). A failure
// names the offset of the first byte that is not UTF-8.
platform::Result<QList<char32_t>> charactersOfText(const QByteArray& utf8);

// The characters of a range list such as "0x20-0x7e,0xa0,160-170" (numbers
// in C notation: hexadecimal after 0x, octal after a leading 0, else
// decimal). A failure names the part that is not a number or range.
platform::Result<QList<char32_t>> characterRanges(const QString& list);
