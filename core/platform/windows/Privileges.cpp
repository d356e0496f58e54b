#include "core/platform/Privileges.h"

#include <windows.h>

namespace platform {

bool enablePrivilege(const QString& name)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const std::wstring wide = name.toStdWString();
    bool ok = LookupPrivilegeValueW(nullptr, wide.c_str(), &privileges.Privileges[0].Luid);
    // The adjustment's own answer is what counts: a privilege the account
    // does not hold is reported afterwards (ERROR_NOT_ALL_ASSIGNED), not as a
    // failure of the call.
    ok = ok && AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
    return ok;
}

} // namespace platform
