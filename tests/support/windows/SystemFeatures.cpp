#include "SystemFeatures.h"

#include <QtGlobal>

#include <cstdlib>
#include <string>

#include <windows.h>
#include <psapi.h>

// The Windows runs (under Wine) make no named pipes, links or modes in the
// file system, and have no immutable files: the cases that need them run on
// Linux.

void SetEnvironmentText(const char* name, const QString& value)
{
    const std::wstring wname = QString::fromLatin1(name).toStdWString();
    const std::wstring wvalue = value.toStdWString();
    // The C runtime's copy (read by getenv and Qt) and the system's (read by
    // GetTempPathW and by child processes).
    _wputenv_s(wname.c_str(), value.isNull() ? L"" : wvalue.c_str());
    SetEnvironmentVariableW(wname.c_str(), value.isNull() ? nullptr : wvalue.c_str());
}

QString EnvironmentText(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

bool MakeNamedPipe(const QString&)
{
    return false;
}

bool MakeSymbolicLink(const QString&, const QString&)
{
    return false;
}

bool KeepsPermissionBits()
{
    return false;
}

bool SetModeBits(const QString&, unsigned)
{
    return false;
}

bool PermissionsDoNotApply()
{
    return false;
}

bool SetImmutable(const QString&, bool)
{
    return false;
}

bool BindFolderOnItself(const QString&, bool)
{
    return false;
}

long PeakResidentKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long(counters.PeakWorkingSetSize / 1024);
}
