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

    // While work that must not be cut off runs (a save), the end of the
    // session waits for it; releaseSessionEnd lets it go again.
    // Windows: the window (its native id, WId) carries reason as the
    // system's reason for blocking the shutdown (ShutdownBlockReasonCreate,
    // shown on the log-off screen), and WM_QUERYENDSESSION is answered "not
    // now". When the session ends anyway (the person chose to end it
    // regardless: WM_ENDSESSION), received(SIGTERM) is delivered at once and
    // the message is answered only after releaseSessionEnd (the event loop
    // runs meanwhile), so the work ends before the system ends the process.
    // Linux: nothing more to do. Log-off and shutdown send SIGTERM, which
    // received() reports while the work runs; the window takes it up after
    // the work, and the system waits for the process before it kills it.
    void holdSessionEnd(quintptr window, const QString& reason);
    void releaseSessionEnd();
    bool sessionEndHeld() const { return m_held; }

signals:
    // The session end held back by holdSessionEnd may go on.
    void sessionEndReleased();
    // One of the three signals arrived; signalNumber says which.
    void received(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent);
    void deliver(int signalNumber);

    // What reports the requests: a socket notifier on Linux, a native event
    // filter on Windows.
    QObject* m_source = nullptr;
    bool m_held = false;
    quintptr m_heldWindow = 0;
};

} // namespace platform
