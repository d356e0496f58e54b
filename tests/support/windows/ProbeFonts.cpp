// The probe fonts' source (the installed DejaVu Sans Mono of the machine the
// Windows build runs on, as Wine sees it) and their installation as fonts
// installed for one user: a value per file under the user's Fonts key
// holding the file's full path, as Windows keeps them.
#include "probe_fonts.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace {

const wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The value name of a probe file: its name, and a mark that tells the test
// run's values from the user's own.
std::wstring valueName(const QString& file)
{
    return (file + QStringLiteral(" (Kestovan test)")).toStdWString();
}

QStringList fontFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.ttc"), QStringLiteral("*.otf"),
                                   QStringLiteral("*.TTF")},
                                  QDir::Files);
}

} // namespace

QString probeFontSource()
{
    const QString path = QStringLiteral(KESTOVAN_PROBE_FONT_SOURCE);
    return QFileInfo(path).isFile() ? path : QString();
}

bool installFontFolder(const QString& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const QString& file : fontFiles(folder)) {
        const std::wstring path = QDir::toNativeSeparators(QDir(folder).filePath(file)).toStdWString();
        ok = ok
            && RegSetValueExW(key, valueName(file).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              DWORD((path.size() + 1) * sizeof(wchar_t)))
                == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

void uninstallFontFolder(const QString& folder)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kFontsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (const QString& file : fontFiles(folder))
        RegDeleteValueW(key, valueName(file).c_str());
    RegCloseKey(key);
}
