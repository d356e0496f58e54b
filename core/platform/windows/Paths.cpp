/*
 * Finds the user's data folder and the fonts folder, makes temporary file names and opens the
 * editor's settings. Folder lookups give forward slashes, and empty text on failure.
 */
#include "core/platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <windows.h>
#include <shlobj.h>

namespace platform {

namespace {

QString knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = withoutSlash(QDir::fromNativeSeparators(QString::fromWCharArray(path)));
    // Needed after a failed lookup too; a null pointer is allowed.
    CoTaskMemFree(path);
    return result;
}

} // namespace

QString userDataFolder()
{
    return knownFolder(FOLDERID_RoamingAppData);
}

QString fontsFolder()
{
    return knownFolder(FOLDERID_Fonts);
}

QString makeUniqueTempFile(const QString& prefix, bool keep)
{
    const QString folder = tempFolder();
    // A separator in the prefix could point the name at another folder.
    if (folder.isEmpty() || prefix.contains(QLatin1Char('/')) || prefix.contains(QLatin1Char('\\')))
        return {};
    // GetTempFileName takes the first three characters of the prefix and
    // makes (and creates) <prefix><hex number>.tmp.
    wchar_t name[MAX_PATH + 1] = {};
    const std::wstring dir = QDir::toNativeSeparators(folder).toStdWString();
    const std::wstring pre = prefix.left(3).toStdWString();
    // The 0 lets the system pick an unused number and create the file, which reserves the name.
    if (GetTempFileNameW(dir.c_str(), pre.c_str(), 0, name) == 0)
        return {};
    // From here on the name is free again, so another program could take it.
    if (!keep)
        DeleteFileW(name);
    return QDir::fromNativeSeparators(QString::fromWCharArray(name));
}

std::unique_ptr<QSettings> openEditorSettings()
{
    // Qt keeps user-scope INI files in the roaming application-data folder.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestovan"),
                                       QStringLiteral("ThemeEditor"));
}

} // namespace platform
