#include "SystemFeatures.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

#include <cstdlib>
#include <string>

#include <windows.h>
#include <psapi.h>

// The Windows runs (under Wine) make no named pipes, links or modes in the
// file system, and have no immutable files: the cases that need them run on
// Linux.

void setEnvironmentText(const char* name, const QString& value)
{
    const std::wstring wname = QString::fromLatin1(name).toStdWString();
    const std::wstring wvalue = value.toStdWString();
    // The C runtime's copy (read by getenv and Qt) and the system's (read by
    // GetTempPathW and by child processes).
    _wputenv_s(wname.c_str(), value.isNull() ? L"" : wvalue.c_str());
    SetEnvironmentVariableW(wname.c_str(), value.isNull() ? nullptr : wvalue.c_str());
}

QString environmentText(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

bool makeNamedPipe(const QString&)
{
    return false;
}

bool makeSymbolicLink(const QString&, const QString&)
{
    return false;
}

namespace {

// Runs a Unix program (under Wine) on the Unix names of paths, then waits
// until done() (Wine gives no handle to wait on for a Unix program), for a
// bounded time.
template <class Done>
bool runOnUnixNames(const wchar_t* program, const wchar_t* arguments, const QStringList& paths, Done done)
{
    // Wine's kernel32 gives the Unix name of a Windows path, and Wine starts
    // Unix programs as it starts Windows ones.
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return false;
    std::wstring command = arguments;
    for (const QString& path : paths) {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        char* name = unixFileName(native.c_str());
        if (!name)
            return false;
        command += L" \"" + QString::fromUtf8(name).toStdWString() + L"\"";
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (done())
            return true;
        Sleep(50);
    }
    return false;
}

// True when an entry named link is there as the folder listing has it (the
// link itself, whether or not what it names exists).
bool listed(const QString& link)
{
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(QDir::toNativeSeparators(link).toStdWString().c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    return true;
}

} // namespace

bool makeHostFolderLink(const QString& target, const QString& link)
{
    return runOnUnixNames(L"Z:\\bin\\ln", L"ln -s --", {target, link}, [&] { return listed(link); });
}

bool removeHostLink(const QString& link)
{
    return runOnUnixNames(L"Z:\\bin\\rm", L"rm -f --", {link}, [&] { return !listed(link); });
}

bool keepsPermissionBits()
{
    return false;
}

bool setModeBits(const QString&, unsigned)
{
    return false;
}

bool permissionsDoNotApply()
{
    return false;
}

bool setImmutable(const QString&, bool)
{
    return false;
}

bool bindFolderOnItself(const QString&, bool)
{
    return false;
}

long peakResidentKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long(counters.PeakWorkingSetSize / 1024);
}
