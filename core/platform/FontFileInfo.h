#pragma once
#include <QString>

namespace platform {

// One installed font file (Fonts.h lists them).
struct FontFileInfo {
    QString path;      // full path of the font file
    QString fileName;  // bare file name
    QString faceNames; // every family name of every face in the file, joined with "&"
};

} // namespace platform
