#pragma once
#include "core/platform/Result.h"

#include <QString>

// Probe fonts for the font search and the font tool: copies of an installed
// Latin font (DejaVu Sans Mono) whose family name is changed, so each probe
// carries a typeface no other installed font has, under any file name a test
// wants (names holding shell characters included). The copies are made at
// test time from the installed font; nothing of it is kept in the project.

// Path of the installed font the probes are made from, found through
// fontconfig (on Windows: the build machine's copy, named by the build);
// empty when it is not installed (Debian package fonts-dejavu-core).
QString probeFontSource();

// The family name the source carries; a probe's family must have as many
// characters (16), such as "Kestovan Probe A".
QString probeSourceFamily();

// Writes a copy of the source font to path whose family name reads family
// (same length as probeSourceFamily()), or says why it could not.
platform::Result<void> writeProbeFont(const QString& path, const QString& family);

// Makes the fonts of a folder installed fonts, so the program's list of
// installed fonts holds them: on Linux through fontconfig's configuration of
// this process, on Windows as fonts installed for the user (the user's Fonts
// key in the registry names each file by its full path). Must run before
// the program first lists the installed fonts (its list is read once per
// run). uninstallFontFolder takes them out again where that outlives the
// process (the registry).
bool installFontFolder(const QString& folder);
void uninstallFontFolder(const QString& folder);
