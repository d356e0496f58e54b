#include "core/platform/ProcessHandle.h"

#include <windows.h>

namespace platform {

ProcessHandle::~ProcessHandle()
{
    release();
}

bool ProcessHandle::hold(qint64 pid)
{
    std::lock_guard lock(m_lock);
    closeNative();
    if (pid <= 0)
        return false;
    // An open handle keeps the process object, and so its id, from being
    // reused after the process has ended.
    const HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return false;
    m_native = reinterpret_cast<qintptr>(h);
    return true;
}

void ProcessHandle::release()
{
    std::lock_guard lock(m_lock);
    closeNative();
}

void ProcessHandle::kill()
{
    std::lock_guard lock(m_lock);
    // A process that has ended refuses; no other process is reached.
    if (m_native != -1)
        TerminateProcess(reinterpret_cast<HANDLE>(m_native), 1);
}

void ProcessHandle::closeNative()
{
    if (m_native != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_native));
    m_native = -1;
}

} // namespace platform
