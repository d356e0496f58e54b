#pragma once
#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM (logout, shutdown, kill), SIGINT (Ctrl+C in a terminal) and SIGHUP
// (the terminal closed) delivered as a Qt signal on the event loop of the
// thread that installed them, so the program can end as closing its window
// does instead of leaving its temporary folders behind. The handler itself
// only writes the signal number into a socket pair (the one thing a signal
// handler may safely do); a socket notifier reads it in the event loop.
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
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
