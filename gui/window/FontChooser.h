#pragma once
#include "core/session/FontChoice.h"
#include "core/platform/Result.h"

#include <QObject>

class EditingSession;
class PreviewPane;
class QLineEdit;
class QWidget;

// The title and menu fonts, chosen in the one font dialog of the window. The
// dialog keeps whatever font it was last given or returned from one use to
// the next, for as long as the window lives (it starts as Tahoma 11 pixels,
// 8.25 points at 96 dots per inch). The title font is painted into the
// picture at once; the menu font is shown on the preview's menu label (the
// save builds the boot font from it).
class FontChooser final : public QObject {
    Q_OBJECT
public:
    // The dialog opens over window; titleEdit gives the title's text.
    FontChooser(PreviewPane* preview, QWidget* window, const QLineEdit* titleEdit);

    // The session whose fonts are chosen (null until the program has started).
    void setSession(EditingSession* session) { m_session = session; }

    // The dialog on the title's font; confirmed or not, the title is painted
    // again.
    platform::Result<void> chooseTitleFont();
    // The dialog on the menu's name, colour and size (the style stays as the
    // dialog last had it); confirmed or not, the menu label is laid out again.
    platform::Result<void> chooseMenuFont();

private:
    PreviewPane* m_preview;
    QWidget* m_window;
    const QLineEdit* m_titleEdit;
    EditingSession* m_session = nullptr;
    // What the font dialog last showed or returned.
    FontChoice m_dialog;
};
