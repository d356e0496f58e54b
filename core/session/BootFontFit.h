#pragma once
#include "core/formats/BootFontBuilder.h"

#include <QList>
#include <QString>

// Which characters a boot font keeps so that the boot screen can draw every
// character it needs.
//
// The font's table keeps 19 bits of each glyph's offset, and the glyph data
// lies in code order after the table: a glyph that starts 512 KiB
// (kBootFontReach) or more into the file is drawn as nothing. Ordering the
// character list cannot help, since the file is sorted by code; so the font
// gives up characters. The characters the boot screen needs (the titles', and
// the printable ASCII ones, which hold the countdown's digits and whatever
// text a theme program draws in Latin letters) are always kept; every other
// character is kept from the bottom of the code range upward for as long as
// the last kept glyph still starts within reach. The characters given up are
// so those no title uses, from the top of the code range down; a glyph that
// could not be reached is never written.

// The characters the boot screen needs from the menu font: U+0020-U+007E and
// every character of the titles from U+0020 up, sorted.
QList<char32_t> bootScreenCharacters(const QString& titles);

struct BootFontFit {
    QList<char32_t> keep;    // sorted
    QList<char32_t> leftOut; // sorted: glyphs the font has that are not kept
    // Needed characters that lie beyond reach even with every other character
    // given up (only with a few thousand very large title glyphs).
    QList<char32_t> unreachableNeeded;
};

// The fit for glyphs sorted by code (only their codes and data sizes count),
// with the 11-byte header and a 5-byte table entry per kept glyph before the
// glyph data.
BootFontFit fitBootFont(const QList<RenderedBootGlyph>& glyphs, const QList<char32_t>& needed);

// Where each kept glyph of a fit starts in the file, in code order (for
// checks: every value must be below kBootFontReach).
QList<qint64> glyphOffsets(const QList<RenderedBootGlyph>& glyphs, const QList<char32_t>& keep);
