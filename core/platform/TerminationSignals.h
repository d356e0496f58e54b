#pragma once
#include <QObject>

namespace platform {

// The system asking the program to end, delivered as a Qt signal on the event
// loop of the thread that installed it, so the program can end as closing its
// window does instead of leaving its temporary folders behind.
// Linux: SIGTERM (logout, shutdown, kill), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the terminal closed). The handler itself only writes the signal
// number into a socket pair (the one thing a signal handler may safely do); a
// socket notifier reads it in the event loop.
// Windows: the end of the session (WM_ENDSESSION after logoff or shutdown,
// reported as SIGTERM) and the console's control events (Ctrl+C and
// Ctrl+Break as SIGINT; the console closed, logoff and shutdown as SIGTERM).
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once for the process; later calls give the same
    // object. Parent: the application object.
    static TerminationSignals* install(QObject* parent);
    ~TerminationSignals() override;

signals:
    // One of the three signals arrived; signalNumber says which.
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    void deliver(int signalNumber);

    // What reports the requests: a socket notifier on Linux, a native event
    // filter on Windows.
    QObject* m_source = nullptr;
};

} // namespace platform
