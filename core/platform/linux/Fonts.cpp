/*
 * Collects font families and font files through fontconfig, for the installed fonts or for one
 * given file. Both routes gather the patterns of a file and let describeFaces turn them into one
 * text. The patterns belong to their FcFontSet, so names are copied into QStrings before the set
 * is destroyed. If fontconfig cannot start, the result is empty.
 */
#include "core/platform/FontList.h"
#include "core/platform/Fonts.h"

#include <QFile>
#include <QMap>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace platform {

namespace {

// Appends every FC_FAMILY value of a pattern that names is not holding yet.
void appendFamilies(FcPattern* pattern, QStringList* names)
{
    // The pattern keeps ownership of this string; fromUtf8 copies it.
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(value));
        if (!name.isEmpty() && !names->contains(name))
            names->append(name);
    }
}

int faceIndex(FcPattern* pattern)
{
    int index = 0;
    // A face without an index sorts as if it were the first.
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return index;
}

// The family names of a set of faces of one file, faces in index order.
QString describeFaces(QList<FcPattern*> faces)
{
    std::stable_sort(faces.begin(), faces.end(),
                     [](FcPattern* a, FcPattern* b) { return faceIndex(a) < faceIndex(b); });
    QStringList names;
    for (FcPattern* p : faces)
        appendFamilies(p, &names);
    // Names repeated across faces appear once: faces with A, then A and B, give "A&B".
    return names.join(QLatin1Char('&'));
}

} // namespace

const Qt::CaseSensitivity FontFileNameCase = Qt::CaseSensitive;

FontList loadInstalledFonts()
{
    FontList c;
    if (!FcInit())
        return c;
    FcPattern* all = FcPatternCreate();
    // The listed patterns carry just these properties, so one that is read below must be named
    // here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
    // The empty pattern matches every font of the current configuration.
    FcFontSet* set = FcFontList(nullptr, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (!set)
        return c;

    // The map's order sorts the files by path. Its pointers are valid only until the set is
    // destroyed.
    QMap<QString, QList<FcPattern*>> byFile;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        appendFamilies(p, &c.families);
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch)
            byFile[QFile::decodeName(reinterpret_cast<const char*>(file))].append(p);
    }
    for (auto it = byFile.cbegin(); it != byFile.cend(); ++it) {
        FontFileInfo info;
        info.path = it.key();
        // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
        info.fileName = it.key().mid(it.key().lastIndexOf(QLatin1Char('/')) + 1);
        info.faceNames = describeFaces(it.value());
        c.files.append(info);
    }
    FcFontSetDestroy(set);
    return c;
}

QString faceNamesOfFile(const QString& file)
{
    if (!FcInit())
        return {};
    FcFontSet* set = FcFontSetCreate();
    if (!set)
        return {};
    const QByteArray name = QFile::encodeName(file);
    int count = 0;
    // The id -1 asks for all faces in the file. If none can be read, the set stays empty and so
    // does the result.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(name.constData()), static_cast<unsigned int>(-1),
                       nullptr, &count, set);
    QList<FcPattern*> faces;
    for (int i = 0; i < set->nfont; ++i)
        faces.append(set->fonts[i]);
    const QString result = describeFaces(faces);
    FcFontSetDestroy(set);
    return result;
}

} // namespace platform
