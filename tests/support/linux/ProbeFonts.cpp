// The probe fonts' source and their installation through fontconfig.
#include "probe_fonts.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

namespace {

const char kSourceFile[] = "DejaVuSansMono.ttf";

} // namespace

QString probeFontSource()
{
    if (!FcInit())
        return {};
    // Must outlive the FcPatternAddString call, which reads its bytes through a plain pointer.
    const QByteArray family = probeSourceFamily().toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    // The list of wanted properties ends with nullptr. Only FC_FILE is asked for, so the patterns
    // found carry file paths and nothing else.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QString found;
    for (int i = 0; set && i < set->nfont && found.isEmpty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            const QString path = QFile::decodeName(reinterpret_cast<const char*>(file));
            // The leading slash makes the whole file name count: a path ending in
            // "/DejaVuSansMono-Bold.ttf" belongs to the same family but is passed over.
            if (path.endsWith(QLatin1Char('/') + QString::fromLatin1(kSourceFile)))
                found = path;
        }
    }
    // The file strings belong to the set; found is a decoded copy and stays valid after this.
    if (set)
        FcFontSetDestroy(set);
    return found;
}

bool installFontFolder(const QString& folder)
{
    if (!FcInit())
        return false;
    const QByteArray name = QFile::encodeName(folder);
    return FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(name.constData())) == FcTrue;
}

void uninstallFontFolder(const QString&)
{
    // fontconfig's configuration of this process ends with it.
}
