#include "core/platform/Fonts.h"

#include "core/platform/FontList.h"
#include "core/platform/Settings.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace platform {

namespace {

QMutex cacheMutex;

const FontList& cache()
{
    static FontList list;
    static bool loaded = false;
    QMutexLocker lock(&cacheMutex);
    if (!loaded) {
        list = loadInstalledFonts();
        loaded = true;
    }
    return list;
}

} // namespace

QStringList installedFamilies()
{
    return cache().families;
}

QString installedFamilyFor(const QString& face)
{
    if (face.isEmpty())
        return {};
    const QStringList& families = cache().families;
    auto installed = [&families](const QString& name) {
        return std::any_of(families.cbegin(), families.cend(), [&name](const QString& f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    if (installed(face))
        return face;
    const QMap<QString, QStringList> aliases = fontAliases();
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        if (it.key().compare(face, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& alias : it.value()) {
            if (installed(alias))
                return alias;
        }
    }
    return {};
}

QList<FontFileInfo> installedFontFiles()
{
    return cache().files;
}

QString fontFileFaceNames(const QString& file)
{
    if (file.isEmpty())
        return {};
    if (!file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'))) {
        for (const FontFileInfo& info : cache().files) {
            if (info.fileName.compare(file, FontFileNameCase) == 0)
                return info.faceNames;
        }
        return {};
    }
    return faceNamesOfFile(file);
}

} // namespace platform
