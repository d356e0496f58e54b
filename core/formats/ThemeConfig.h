#pragma once
#include "core/formats/Numbers.h"
#include "core/formats/ThemeSettings.h"
#include "core/platform/Result.h"

#include <QString>

// The layout file gfxboot.cfg of the theme archive: section [Config] holds
// the menu position, colour and font, the watermark, the timeout bar and the
// countdown digits. Menu and timeout bar positions are converted between
// theme pixels (in the file) and preview coordinates (in ThemeSettings).

// Reads a colour string ("0x" followed by hexadecimal digits, in memory order
// blue-green-red) into its integer value. An empty text is black. False when
// the text is no number; the caller reports that as an invalid number.
bool colorFromHexString(const QString& text, quint32* value);

// Six upper-case hexadecimal digits of the colour with its first and third
// bytes exchanged (blue-green-red <-> red-green-blue); a byte above the six
// digits is dropped. *ok is false (and the result empty) when the text is no
// hexadecimal number.
QString swapColorHex(const QString& text, bool* ok = nullptr);

// One read or write of the INI file at file. Reads give the default for a
// missing file, section or key; text is read up to 2047 characters; a number
// that is empty or no number gives the default. Writes clear a read-only
// permission first and replace the file atomically; when the value cannot be
// written they fail with the unable-to-write text naming the file.
QString cfgReadString(const QString& file, const QString& section, const QString& key, const QString& def);
double cfgReadFloat(const QString& file, const QString& section, const QString& key, double def);
platform::Result<void> cfgWriteString(const QString& file, const QString& section, const QString& key,
                                      const QString& value);
platform::Result<void> cfgWriteFloat(const QString& file, const QString& section, const QString& key, double value);

// Reads gfxboot.cfg into s. A missing file, or one holding only blanks and
// control characters, gives the layout defaults (menu at 227, 132, white
// "黑体" 12 points, the timeout bar and watermark where the kit's own theme
// has them, fitted to the screen size). A file without a section header is
// first rewritten with a "[Config]" line on top; one whose first section header is not named "Config" has that
// header renamed "[Config]" (later sections keep their names). Uses
// s.CustomWidth, s.CustomHeight and the preview origin for the conversions;
// sets MenuFontAtLoad and MenuFontSizeAtLoad at the end (left empty and 0
// while a font rebuild is pending, so the next save rebuilds the font).
// pendingMarker is the resolved path of the folder's marker (see below);
// empty: the marker of that name beside cfgPath. Fails when the file cannot
// be read, is UTF-16 text (it is left as it is) or the rewrite cannot be
// written.
platform::Result<void> loadThemeConfig(ThemeSettings& s, const QString& cfgPath,
                                       const QString& pendingMarker = QString());

// A marker file beside gfxboot.cfg ("16x16.fnt.pending") saying that the menu
// typeface or size in gfxboot.cfg is newer than the boot font: it is set
// before a save writes a changed typeface and removed once the rebuilt font is
// in place. A failed font step or a program ended in between leaves it, and
// the next session's save rebuilds the font instead of keeping a font that
// does not match gfxboot.cfg. It is not part of the packed theme. The
// functions take the marker's path as the theme folder resolves it. Marking
// fails when the marker cannot be written.
QString fontPendingMarkerName();
platform::Result<void> markFontRebuildPending(const QString& markerPath);
void clearFontRebuildPending(const QString& markerPath);
bool fontRebuildPending(const QString& markerPath);

// Writes the fourteen keys of [Config] from s, in their fixed order, in one
// atomic replacement of the file (created when missing). When MenuTextColor
// is no hexadecimal number, only menu_start_x and menu_start_y are written and
// the save fails with the invalid-number text; a file that cannot be written
// fails with the unable-to-write text naming the file.
platform::Result<void> saveThemeConfig(const ThemeSettings& s, const QString& cfgPath);
