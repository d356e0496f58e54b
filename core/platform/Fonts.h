#pragma once
#include "core/platform/FontFileInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Installed fonts as fontconfig sees them. A face counts as installed when its
// own name or one of its aliases (platform::fontAliases) names an installed
// family.
namespace platform {

// Every family name of every installed face, in every language it carries
// (each name once). Read once per run and cached.
QStringList installedFamilies();

// The family to draw a face with: the face itself when an installed family
// has that name (any letter case), else the first alias that names an
// installed family, else empty (the face is not installed).
QString installedFamilyFor(const QString& face);

// fontconfig's list of installed font files, sorted by path. Cached.
QList<FontFileInfo> installedFontFiles();

// The face description of one font file: every family name of every face in
// it (all languages), joined with "&". A bare name (no "/") is looked up among
// the installed font files. Empty when the file cannot be read as a font.
QString fontFileFaceNames(const QString& file);

} // namespace platform

namespace platform {

// The face description of one font file read from its name tables with
// FreeType, the way fontconfig describes a file on Linux: for every face in
// index order, the family names (WWS, typographic and plain family names),
// English names first, then the others in the table's order, each once;
// joined with "&". The Windows font list uses it; empty when the file cannot
// be read as a font.
QString nameTableFaceNames(const QString& file);

} // namespace platform
