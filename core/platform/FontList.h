#pragma once
#include "core/platform/Fonts.h"

// The system's own list of installed fonts, behind Fonts.cpp: fontconfig on
// Linux (linux/Fonts.cpp), the Windows fonts folder and the registry's font
// list on Windows (windows/Fonts.cpp). Private to the platform layer.
namespace platform {

struct FontList {
    QStringList families;      // every family name of every face, each once
    QList<FontFileInfo> files; // sorted by path
};

// Reads the installed fonts (called once per run, under a lock).
FontList LoadInstalledFonts();

// How bare font file names compare: exactly on Linux, without regard to
// letter case on Windows.
extern const Qt::CaseSensitivity FontFileNameCase;

// The family names NameTableFaceNames joins, as a list.
QStringList NameTableFamilies(const QString& file);

// FontFileFaceNames for a path.
QString FaceNamesOfFile(const QString& path);

} // namespace platform
