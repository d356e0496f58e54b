#include "core/platform/FontList.h"
#include "core/platform/Fonts.h"

#include "core/platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// The font files the registry lists under key (value data: a file name in the
// fonts folder, or a full path for fonts installed for one user).
void addRegistryFonts(HKEY root, const QString& fontsFolder, QStringList* paths)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // Set afresh for each value, because RegEnumValueW overwrites both lengths with what it
        // found.
        DWORD nameLength = DWORD(std::size(name));
        wchar_t data[MAX_PATH * 2] = {};
        // One character is held back: registry text may be stored without its closing null, and
        // the zeroed last character then ends it.
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                     &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        // A value that is not text or does not fit the buffers is passed over, and the rest are
        // still read.
        if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            continue;
        const QString file = QDir::fromNativeSeparators(QString::fromWCharArray(data).trimmed());
        if (file.isEmpty())
            continue;
        paths->append(QDir::isAbsolutePath(file) ? file : fontsFolder + QLatin1Char('/') + file);
    }
    RegCloseKey(key);
}

} // namespace

const Qt::CaseSensitivity FontFileNameCase = Qt::CaseInsensitive;

// The fonts folder's font files and the font files the registry lists (for
// the machine and for this user), each read with FreeType.
FontList loadInstalledFonts()
{
    FontList list;
    const QString folder = fontsFolder();
    QStringList paths;
    if (!folder.isEmpty()) {
        const QStringList files = QDir(folder).entryList(
            {QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf"), QStringLiteral("*.otc"),
             QStringLiteral("*.fon"), QStringLiteral("*.fnt")},
            QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& f : files)
            paths.append(folder + QLatin1Char('/') + f);
    }
    addRegistryFonts(HKEY_LOCAL_MACHINE, folder, &paths);
    addRegistryFonts(HKEY_CURRENT_USER, folder, &paths);

    QSet<QString> seen;
    QStringList unique;
    for (const QString& p : paths) {
        const QString canonical = QFileInfo(p).absoluteFilePath();
        if (!QFileInfo(canonical).isFile() || seen.contains(canonical.toLower()))
            continue;
        seen.insert(canonical.toLower());
        unique.append(canonical);
    }
    std::sort(unique.begin(), unique.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    QSet<QString> known;
    for (const QString& path : unique) {
        const QStringList families = nameTableFamilies(path);
        if (families.isEmpty())
            continue;
        for (const QString& f : families) {
            if (!known.contains(f)) {
                known.insert(f);
                list.families.append(f);
            }
        }
        FontFileInfo info;
        info.path = path;
        info.fileName = QFileInfo(path).fileName();
        info.faceNames = families.join(QLatin1Char('&'));
        list.files.append(info);
    }
    return list;
}

QString faceNamesOfFile(const QString& path)
{
    return nameTableFaceNames(path);
}

} // namespace platform
