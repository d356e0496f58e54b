#pragma once
#include "core/formats/BootFont.h"
#include "core/formats/BootFontBuilder.h"
#include "core/platform/Fonts.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Finding the font file of the menu typeface and building the boot font from
// it in-process (BootFontBuilder.h).

// The names of the entries of folder that match a file-name mask ("*",
// "*.ttf"; matched without regard to letter case). kind 0 lists files and
// folders, 1 only files, 2 only folders; any other kind lists nothing. The
// names come back bare unless withPrefix, in which case the folder (ending
// with one "/") is put in front. Runs of separators at the end of folder are
// allowed. A mask holding \ / : > < | or only white space, or a missing
// folder, gives an empty list. Links whose target is gone are left out.
QStringList listFolderEntries(const QString& folder, const QString& mask, bool withPrefix, int kind);

struct FoundFontFile {
    QString folder;   // the file's folder, no trailing "/"
    QString fileName; // bare file name
    int faceIndex = 0; // the face of a collection that carries the name
    bool isEmpty() const { return fileName.isEmpty(); }
};

// The face of a font file (a collection holds several) whose family names,
// in any language, include face exactly; 0 when none does or the file cannot
// be read.
int faceIndexOf(const QString& path, const QString& face);

// Looks up the font file of a typeface among the installed font files, in
// their order. A file's extension is its last four characters, compared with
// letter case counting: ".ttc" (a collection) matches when one of the face
// names of its description, split at "&", equals the typeface exactly
// (spaces included); ".ttf" and ".fon" likewise, so a single font carrying its
// name in several languages matches any of them; any other extension is
// skipped. When no file carries the typeface itself, its aliases (the alias
// table, key matched without regard to letter case) are tried in order. In a
// collection the face carrying the name is the one used (faceIndexOf).
// Empty when nothing matches.
FoundFontFile findFontFile(const QString& menuFont, const QList<platform::FontFileInfo>& files,
                           const QMap<QString, QStringList>& aliases);
// The same over fontconfig's installed font files and the configured aliases.
FoundFontFile findFontFile(const QString& menuFont);

// The font size the boot font is built with: the menu size in points plus 6,
// cut toward zero (12 and 12.5 give 18, 13 gives 19), as decimal text.
QString fontToolSize(double menuFontSize);

// The pixel size of fontToolSize as a number.
int bootFontPixelSize(double menuFontSize);

// The characters the boot font is built with: U+0020-U+007E, the Latin-1
// letters and signs of the ranges 0xa0-0xbf, 0xc1-0xcb, 0xcd-0xce,
// 0xd0-0xd1, 0xd3-0xd8, 0xda-0xff, every character used in the character
// list (the resource "chs", UTF-8 with a byte-order mark, which is a
// character too) and in titles.
platform::Result<QList<char32_t>> menuFontCharacters(const QString& titles);

// Builds the boot font of the menu: the face found (its file and face
// index), at bootFontPixelSize(menuFontSize) pixels, bold or not, with the
// characters of menuFontCharacters(titles), line height 18, every glyph two
// pixels after the pen and two pixels apart, a blank four pixels wide,
// outlines only, with the automatic hinter. Characters no title uses give
// way, from the top of the code range, where the font would otherwise put a
// glyph beyond the boot loader's reach (fitBootFont; they are in leftOut).
// The preview and the save both build with this, so the preview leaves out
// exactly what the boot screen will. A failure when the font file
// cannot be read or used, or the character list is missing.
// Without fitToReach every character the face has is kept, as the character
// list asks (glyphs past the reach included).
platform::Result<BuiltBootFont> buildMenuBootFont(const FoundFontFile& font, double menuFontSize, bool bold,
                                                  const QString& titles, bool fitToReach = true);

// The characters a boot font holds that the boot screen can draw, read from
// its character table: after the 11-byte header (magic, entry count,
// height, baseline, line height) one 5-byte little-endian entry per
// character, its code in the low 21 bits and its glyph's offset in the high
// 19. Glyphs lie in table order; those past 512 KiB, whose offset wrapped
// around, cannot be reached by the boot loader and are left out. A failure
// when the file cannot be read or is no boot font.
platform::Result<QList<char32_t>> readBootFontCharacters(const QString& path);

// Checks a boot font file: it must exist, start with the format's magic
// number (kBootFontMagic) and hold at least kBootFontMinEntries character
// entries (more than 95) (count at offset 4,
// little-endian 32-bit); a face without the characters asked for gives
// fewer. A failure says what is wrong.
platform::Result<void> checkBootFont(const QString& path);
