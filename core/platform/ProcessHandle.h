#pragma once
#include <QtGlobal>

#include <mutex>

namespace platform {

// A hold on one process this program started that, unlike its process id,
// never comes to name another process once that one has ended: on Linux a
// pidfd, on Windows a process handle. Ending the process through it ends
// that process or nothing, however long ago it ended and whoever has its id
// now. Every member may be called from any thread.
class ProcessHandle final {
public:
    ProcessHandle() = default;
    // Lets go of the process (it runs on).
    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // Takes hold of the process with that id, a child that this program has
    // started and not yet waited for (a QProcess's own while it runs), so the
    // id still names it. False when the system gives no hold; kill() then
    // does nothing.
    bool hold(qint64 pid);
    // Lets go of the process held, if any.
    void release();
    // Ends the process held at once (SIGKILL, TerminateProcess) unless it
    // has ended already; nothing when nothing is held.
    void kill();

private:
    void closeNative();

    std::mutex m_lock;
    qintptr m_native = -1; // the pidfd or the HANDLE; -1 when nothing is held
};

} // namespace platform
