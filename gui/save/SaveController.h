#pragma once
#include "core/session/EditingSession.h"

#include <QFutureWatcher>
#include <QObject>

class QWidget;

// The save as the window runs it: the notice before, the save pipeline on a
// worker thread (the window stays responsive), its outcome taken up on the
// window's thread, the messages after and the closing question. While a save
// runs the controller is busy; the window follows busyChanged to disable what
// may not run meanwhile.
class SaveController final : public QObject {
    Q_OBJECT
public:
    // Messages are shown over window, which owns the controller.
    explicit SaveController(QWidget* window);

    bool running() const { return m_saveRunning; }
    // Says the save takes a while, then runs request on a worker thread; the
    // outcome goes back to session. Nothing when a save runs already.
    void Start(EditingSession& session, SaveRequest request);
    // A signal asked the program to end while the save runs: once it has
    // finished, endRequested is emitted instead of anything being asked.
    void endWhenFinished() { m_endRequested = true; }
    // The window is being taken down: a save under way is waited for, and its
    // outcome is no longer taken up.
    void finish();

signals:
    void busyChanged(bool busy);
    // The save has finished after a signal asked the program to end.
    void endRequested();
    // The person chose to go back to the main interface after the save.
    void returnRequested();

private:
    // Runs request on a worker thread (after the notice).
    void run(SaveRequest request);
    // The save's outcome, taken up on the window's thread.
    void saveFinished(const SaveOutcome& outcome);
    void setBusy(bool busy);
    void showError(const QString& text);

    QWidget* m_window;
    EditingSession* m_session = nullptr;
    bool m_saveRunning = false;
    QFutureWatcher<SaveOutcome>* m_saveWatcher = nullptr;
    bool m_destroyed = false;
    // a signal asked the program to end while a save ran
    bool m_endRequested = false;
    // The request of the save under way, for running it again with the
    // pictures optimised when the archive would not fit.
    SaveRequest m_request;
};
