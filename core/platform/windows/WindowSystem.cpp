#include "core/platform/WindowSystem.h"

#include <QDir>
#include <QLibraryInfo>

#include <cstdio>
#include <iterator>
#include <windows.h>
#include <shellapi.h>

namespace platform {

// Every Windows session has its window system, and the Windows platform
// plugin is installed beside the program.
bool checkWindowSystem(int, char**)
{
    return true;
}

const char* headlessPlatform()
{
    return "windows";
}

QStringList qtTranslationFolders()
{
    QStringList folders;
    // The program's folder, read from the system (the application object
    // may not exist yet).
    wchar_t exe[32768];
    const DWORD n = GetModuleFileNameW(nullptr, exe, DWORD(std::size(exe)));
    if (n > 0 && n < std::size(exe)) {
        const QString path = QString::fromWCharArray(exe, int(n));
        folders << QDir::fromNativeSeparators(path).section(QLatin1Char('/'), 0, -2) + QStringLiteral("/translations");
    }
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    folders.removeDuplicates();
    return folders;
}

void attachParentConsole()
{
    // A stream that already leads somewhere (a file or pipe the caller
    // redirected it to, or a console program's own console) is kept.
    const auto leadsSomewhere = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
    };
    const bool out = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool err = leadsSomewhere(STD_ERROR_HANDLE);
    if (out && err)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from the Start menu or Explorer: no console to write to
    if (!out)
        _wfreopen(L"CONOUT$", L"w", stdout);
    if (!err)
        _wfreopen(L"CONOUT$", L"w", stderr);
}

QStringList commandLineArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList args;
    if (!wide) {
        for (int i = 0; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return args;
    }
    for (int i = 0; i < count; ++i)
        args << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return args;
}

} // namespace platform
