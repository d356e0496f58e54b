#pragma once
#include "core/session/EditingSession.h"

#include <QFutureWatcher>
#include <QObject>

class QWidget;

// The save and the restore of the editing session, as the window runs them:
// the notice before, the save pipeline on a worker thread (the window stays
// responsive), its outcome taken up on the window's thread, the messages after
// and the closing question; the restore of the factory theme. It knows the
// session and the widget its messages are shown over, nothing of the window.
// While a save runs the controller is busy: the window follows busyChanged to
// disable what may not run meanwhile, and the end of the desktop session
// (log-off, shutdown) is held off while busy.
class SaveController final : public QObject {
    Q_OBJECT
public:
    // Messages are shown over window, which owns the controller; caption is
    // the caption of its error messages.
    SaveController(QWidget* window, QString caption);

    // The session saved and restored (null until the program has started).
    void setSession(EditingSession* session) { m_session = session; }
    bool running() const { return m_saveRunning; }
    // Says the save takes a while, then saves the session's theme values with
    // the two menu fields as typed and the preview's boot fonts (in
    // previewFontFolder) on a worker thread. Nothing when a save runs already.
    void save(const QString& defaultEntry, const QString& timeout, const QString& previewFontFolder);
    // Throws away the working copy and what was made since the window was
    // shown (EditingSession::restore). False, and nothing done, while a save
    // runs; true when the theme was restored and is to be shown anew.
    platform::Result<bool> restore();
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
    QString m_caption;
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
