#pragma once
#include "core/session/FontChoice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Every message box, file-open dialog and font dialog of the program goes
// through this seam, so tests can answer them without a person and read what
// was shown.
namespace platform::dialogs {

enum class Icon { None, Information, Question, Warning, Error };

enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };

struct Shown {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    int buttons = Ok;
};

// A modal message box owned by owner; returns the button pressed.
int messageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon, int buttons);

// The file-open dialog; empty text when cancelled.
QString openFileName(QWidget* owner, const QString& title, const QString& filter);

// The font dialog with colour and effects. choice holds the initial font and
// receives the chosen one; false (choice unchanged) when cancelled.
bool chooseFont(QWidget* owner, FontChoice& choice);

// ---- test seam ----
// Answers are taken first-in first-out. With no queued answer and automatic
// answers switched on, a message box returns its first button (Ok or Yes),
// the file dialog is cancelled and the font dialog is cancelled.
void setAutomaticAnswers(bool on);
void queueMessageAnswer(int button);
// With no queued answer, answer (when set; empty switches it off) answers a
// message box from what it shows, as a person reading it would.
void setMessageAnswerer(const std::function<int(const Shown&)>& answer);
void queueFileName(const QString& path);          // empty: cancel
void queueFont(const std::optional<FontChoice>& f); // nullopt: cancel
QList<Shown> takeShownMessages();                  // every message box shown since the last call
std::optional<FontChoice> lastFontOffered();       // the initial font of the last font dialog

// Ends the process at once (flushing stdio first). Tests replace it.
void exitProcess(int code);
void setExitHook(std::function<void(int)> hook);

} // namespace platform::dialogs
