// The title and menu fonts, chosen in the window's one font dialog.
#include "gui/window/FontChooser.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"
#include "core/session/EditingSession.h"

#include <QLineEdit>

namespace dlg = platform::dialogs;

namespace {

// The dialog takes the font's name, size and colour, and its styles when asked.
void setChoice(FontChoice& f, const FontChoice& s, bool styles)
{
    f.family = s.family;
    f.pointSize = s.pointSize;
    f.color = s.color;
    if (styles) {
        f.bold = s.bold;
        f.italic = s.italic;
        f.underline = s.underline;
        f.strikeOut = s.strikeOut;
    }
}

} // namespace

FontChooser::FontChooser(PreviewPane* preview, QWidget* window, const QLineEdit* titleEdit)
    : QObject(window)
    , m_preview(preview)
    , m_window(window)
    , m_titleEdit(titleEdit)
{
    m_dialog.family = QStringLiteral("Tahoma");
    m_dialog.pointSize = 11.0 * 72.0 / 96.0;
    m_dialog.color = Qt::black;
}

platform::Result<void> FontChooser::chooseTitleFont()
{
    // The dialog is given the title's font.
    const platform::Result<FontChoice> title = m_session->titleFont();
    if (!title)
        return platform::fail(title.error());
    setChoice(m_dialog, title.value(), true);
    if (dlg::chooseFont(m_window, m_dialog))
        m_session->setTitleFont(m_dialog);
    // Confirmed or not, the title is painted again.
    m_preview->showTitledPicture(m_session->redrawTitle(true, m_titleEdit->text()));
    return {};
}

platform::Result<void> FontChooser::chooseMenuFont()
{
    // Name, colour and size; the style stays as the dialog last had it.
    const platform::Result<FontChoice> menu = m_session->menuFont();
    if (!menu)
        return platform::fail(menu.error());
    setChoice(m_dialog, menu.value(), false);
    // Only typeface, size, colour and bold are kept.
    if (dlg::chooseFont(m_window, m_dialog))
        m_session->setMenuFont(m_dialog);

    // Confirmed or not, the menu label is laid out again.
    return m_preview->showMenuFont();
}
