#include "core/platform/TerminationSignals.h"

#include "core/platform/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int gSocket[2] = {-1, -1}; // [0] written by the handler, [1] read in the event loop
TerminationSignals* gInstance = nullptr;

extern "C" void onTerminationSignal(int number)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full socket means the program is ending already; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(gSocket[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

// Later calls return the existing object and ignore their parent.
TerminationSignals* TerminationSignals::install(QObject* parent)
{
    if (!gInstance)
        gInstance = new TerminationSignals(parent);
    return gInstance;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // Without the sockets no handler is installed, so the signals keep their earlier effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSocket) != 0) {
        qCDebug(lcTrace) << "no socket pair for the end signals:" << strerror(errno);
        return;
    }
    ::fcntl(gSocket[0], F_SETFL, ::fcntl(gSocket[0], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(gSocket[1], QSocketNotifier::Read, this);
    m_source = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // One byte per activation; if more are waiting, the notifier fires again.
        if (::read(gSocket[1], &byte, 1) == 1)
            deliver(int(byte));
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls (a wait for a child, a file write) go on.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    if (gInstance == this)
        gInstance = nullptr;
}

// SIGTERM is already held back until the work ends (see the header): the
// flag is all there is to keep.
void TerminationSignals::holdSessionEnd(quintptr, const QString&)
{
    m_held = true;
}

void TerminationSignals::releaseSessionEnd()
{
    if (!m_held)
        return;
    m_held = false;
    emit sessionEndReleased();
}

void TerminationSignals::deliver(int signalNumber)
{
    qCDebug(lcTrace) << "end signal" << signalNumber;
    emit received(signalNumber);
}

} // namespace platform
