#pragma once
#include "core/platform/FontFileInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The system's own list of installed fonts, behind Fonts.cpp: fontconfig on
// Linux (linux/Fonts.cpp), the Windows fonts folder and the registry's font
// list on Windows (windows/Fonts.cpp). Private to the platform layer.
namespace platform {

struct FontList {
    QStringList families;      // every family name of every face, each once
    QList<FontFileInfo> files; // sorted by path
};

// Reads the installed fonts (called once per run, under a lock).
FontList loadInstalledFonts();

// How bare font file names compare: exactly on Linux, without regard to
// letter case on Windows.
extern const Qt::CaseSensitivity FontFileNameCase;

// The family names nameTableFaceNames joins, as a list.
QStringList nameTableFamilies(const QString& file);

// fontFileFaceNames for a path.
QString faceNamesOfFile(const QString& path);

} // namespace platform
