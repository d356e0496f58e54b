#include "core/platform/ProcessHandle.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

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
    // The pidfd names this process for as long as it is open, also after
    // the process has ended and been reaped; it is closed on exec.
    const long fd = ::syscall(SYS_pidfd_open, pid_t(pid), 0u);
    if (fd < 0)
        return false;
    m_native = qintptr(fd);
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
    // A process that has ended gives ESRCH; no other process is reached.
    if (m_native >= 0)
        ::syscall(SYS_pidfd_send_signal, int(m_native), SIGKILL, nullptr, 0u);
}

void ProcessHandle::closeNative()
{
    if (m_native >= 0)
        ::close(int(m_native));
    m_native = -1;
}

} // namespace platform
