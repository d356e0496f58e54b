#pragma once
#include "core/formats/BootFont.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// GRUB's bitmap font format (PF2), written in-process for the UEFI boot menu.
//
// The file is a list of sections, each a 4-byte tag, a 32-bit length and its
// payload, all numbers big-endian: FILE ("PFF2"), NAME, FAMI, WEIG, SLAN (C
// strings), PTSZ, MAXW, MAXH, ASCE, DESC (16 bits each), CHIX (9 bytes a
// character: code point, flags 0, offset of its glyph in the file; code
// points strictly rising) and DATA, whose length is 0xFFFFFFFF and which runs
// to the end of the file. A glyph there is its width and height (unsigned),
// x offset, y offset (the bitmap's bottom against the base line, up is
// positive) and advance (signed), 16 bits each, then its rows top to bottom,
// one bit a pixel from the highest bit, with no padding between rows.
//
// GRUB refuses a whole font whose code points repeat or fall, without a
// word: the writer keeps the glyphs in a map, so they always rise.

struct Pf2Glyph {
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int advance = 0;
    QByteArray pixels; // width * height bytes, 0 clear, 1 set
};

struct Pf2Font {
    QString name;   // the name theme.txt uses, "Family Weight Size"
    QString family;
    QString weight = QStringLiteral("normal");
    QString slant = QStringLiteral("normal");
    int pointSize = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    int ascent = 0;
    int descent = 0;
    QMap<char32_t, Pf2Glyph> glyphs;
};

// The file's bytes. Fails when a value does not fit its field.
platform::Result<QByteArray> writePf2Font(const Pf2Font& font);

// Reads a PF2 file as GRUB does, with its rules checked: the sections in
// place, code points strictly rising, every glyph inside the file and of
// plausible size. On failure the result names what is wrong.
platform::Result<Pf2Font> readPf2Font(const QByteArray& data);

// The boot font's glyphs as a PF2 font: the characters asked for (any order,
// repeats ignored) with the boot font's bitmaps, offsets and advances, so
// GRUB places every pixel as the boot screen does. Grey levels become set
// from half the full level up (PF2 holds one bit a pixel). A character the
// boot font lacks gets an empty glyph of no advance: the boot screen leaves
// such characters out, and GRUB then does too instead of drawing a box.
// The ascent and descent are those of the glyphs kept; the size is the boot
// font's height.
Pf2Font pf2FromBootFont(const BootFont& font, const QList<char32_t>& characters, const QString& family);
