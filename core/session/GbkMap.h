#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>

class BootFont;

// gbk.map, the member of a theme archive through which the boot screen
// program (boot/theme.bc) reads titles that are not UTF-8 as GBK: menu files
// of kits made on Chinese Windows are written in GBK, and the boot loader
// hands each title's bytes over as they stand. One 4-byte entry per character
// of the boot font that GBK has, sorted by GBK code: the code's lead and trail
// byte, then the character's number, low byte first. Characters the font
// lacks are left out (the boot screen would draw nothing for them anyway),
// which keeps the member small: about 4 bytes a character of the font.

inline constexpr char kGbkMapName[] = "gbk.map";

// The table for the characters the boot screen can draw with font.
QByteArray gbkMapFor(const BootFont& font);

// Rebuilds gbk.map in the theme folder themeDir from its boot font
// 16x16.fnt, when the theme's member list list.txt names gbk.map (a theme
// whose program reads it; other themes are left as they are). Call it once
// the font the archive will hold is in place and before the archive is
// packed. Fails when the font cannot be read or the table cannot be written.
platform::Result<void> writeGbkMap(const QString& themeDir);
