#pragma once
#include "core/platform/Fonts.h"
#include "core/platform/Process.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Finding the font file of the menu typeface and building the boot font from
// it with the installed font tool gfxboot-font.

// The names of the entries of folder that match a file-name mask ("*",
// "*.ttf"; matched without regard to letter case). kind 0 lists files and
// folders, 1 only files, 2 only folders; any other kind lists nothing. The
// names come back bare unless withPrefix, in which case the folder (ending
// with one "/") is put in front. Runs of separators at the end of folder are
// allowed. A mask holding \ / : > < | or only white space, or a missing
// folder, gives an empty list. Links whose target is gone are left out.
QStringList ListFolderEntries(const QString& folder, const QString& mask, bool withPrefix, int kind);

struct FoundFontFile {
    QString folder;   // the file's folder, no trailing "/"
    QString fileName; // bare file name
    bool isEmpty() const { return fileName.isEmpty(); }
};

// Looks up the font file of a typeface among the installed font files, in
// their order. A file's extension is its last four characters, compared with
// letter case counting: ".ttc" (a collection) matches when one of the face
// names of its description, split at "&", equals the typeface exactly
// (spaces included); ".ttf" and ".fon" likewise, so a single font carrying its
// name in several languages matches any of them; any other extension is
// skipped. When no file carries the typeface itself, its aliases (the alias
// table, key matched without regard to letter case) are tried in order.
// Files whose path holds ":" are skipped: the font tool splits both its font
// path and its -f argument at ":". Empty when nothing matches.
FoundFontFile FindFontFile(const QString& menuFont, const QList<platform::FontFileInfo>& files,
                           const QMap<QString, QStringList>& aliases);
// The same over fontconfig's installed font files and the configured aliases.
FoundFontFile FindFontFile(const QString& menuFont);

// The font size the boot font is built with: the menu size in points plus 6,
// cut toward zero (12 and 12.5 give 18, 13 gives 19), as decimal text.
QString FontToolSize(double menuFontSize);

// How the font tool builds the boot font in the theme folder (the caller sets
// the working folder and the time limit):
//   <program> -v -l 18 -a <ranges> -t chs.txt [-t <extraText>] -p <folder>
//     -f <file>:prop=2:space_width=4:size=<n>:bold=<0|1>:nobitmap=1:autohint=1
//     <output>
// Every value is one argument as it is, so no character of a font file's
// name can start another command or redirect anything. The verbose report on
// standard output goes to /dev/null; errors stay on standard error. With
// extraText given (a UTF-8 file in the same folder, such as the menu's
// titles), its characters are in the font too.
platform::ProgramRun FontToolRun(const QString& program, const FoundFontFile& font, double menuFontSize, bool bold,
                                 const QString& output, const QString& extraText = QString());

// The characters a boot font holds that the boot screen can draw, read from
// its character table: after the 11-byte header (magic, entry count,
// height, baseline, line height) one 5-byte little-endian entry per
// character, its code in the low 21 bits and its glyph's offset in the high
// 19. Glyphs lie in table order; those past 512 KiB, whose offset wrapped
// around, cannot be reached by the boot loader and are left out. A failure
// when the file cannot be read or is no boot font.
platform::Result<QList<char32_t>> ReadBootFontCharacters(const QString& path);

// The characters of text (a menu's titles) that characters lacks, each once
// in order of first use; blanks and control characters are left out.
QList<char32_t> MissingCharacters(const QString& text, const QList<char32_t>& characters);

// The marks of a usable boot font. Its size alone has no limit (the boot
// loader takes a font of several hundred KiB); what counts is the whole
// theme archive (BootLimits.h).
inline constexpr quint32 kBootFontMagic = 0xD2828E06u; // bytes 06 8E 82 D2
inline constexpr quint32 kBootFontMinEntries = 96;     // more than the 95 printable ASCII characters

// Checks a font file written by the font tool, which exits 0 even when it
// found no font or could not load it: the file must exist, start with the
// format's magic number and hold more than 95 character entries (count at
// offset 4, little-endian 32-bit). A failure says what is wrong.
platform::Result<void> CheckBootFont(const QString& path);
