// Title and menu fonts: both buttons open the one font dialog; the title font
// is painted into the picture at once, the menu font is shown on the menu
// label (the save builds the boot font from it).
#include "gui/window/MainWindow.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <unordered_map>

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

// The one font dialog of the window keeps whatever font it was last given or
// returned, from one use to the next, for as long as the window lives. It
// starts as Tahoma 11 pixels (8.25 points at 96 dots per inch).
FontChoice& fontDialogState(MainWindow* form)
{
    static std::unordered_map<const QObject*, FontChoice> states;
    auto it = states.find(form);
    if (it == states.end()) {
        FontChoice initial;
        initial.family = QStringLiteral("Tahoma");
        initial.pointSize = 11.0 * 72.0 / 96.0;
        initial.color = Qt::black;
        it = states.emplace(form, initial).first;
        QObject::connect(form, &QObject::destroyed, [](QObject* o) { states.erase(o); });
    }
    return it->second;
}

} // namespace

platform::Result<void> MainWindow::chooseTitleFont()
{
    FontChoice& dialog = fontDialogState(this);
    // The dialog is given the title's font.
    const platform::Result<FontChoice> title = m_session->titleFont();
    if (!title)
        return platform::fail(title.error());
    setChoice(dialog, title.value(), true);
    if (dlg::chooseFont(this, dialog))
        m_session->setTitleFont(dialog);
    // Confirmed or not, the title is painted again.
    redrawTitle(true);
    return {};
}

platform::Result<void> MainWindow::chooseMenuFont()
{
    FontChoice& dialog = fontDialogState(this);
    // Name, colour and size; the style stays as the dialog last had it.
    const platform::Result<FontChoice> menu = m_session->menuFont();
    if (!menu)
        return platform::fail(menu.error());
    setChoice(dialog, menu.value(), false);
    // Only typeface, size, colour and bold are kept.
    if (dlg::chooseFont(this, dialog))
        m_session->setMenuFont(dialog);

    // Confirmed or not, the menu label is laid out again.
    return m_preview->showMenuFont();
}
