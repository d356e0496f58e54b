// Title and menu fonts: both buttons open the one font dialog; the title font
// is painted into the picture at once, the menu font is shown on the menu
// label (the save builds the boot font from it).
#include "app/MainDiy.h"

#include "controls/EventLabel.h"
#include "editor/FontStyles.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "theme/BgrColor.h"
#include "theme/MenuFile.h"
#include "theme/PreviewGeometry.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cmath>
#include <unordered_map>

namespace dlg = platform::dialogs;

namespace {

FontStyleSet StylesOf(const dlg::FontChoice& f)
{
    return FontStyleSet{f.bold, f.italic, f.underline, f.strikeOut};
}

void SetStyles(dlg::FontChoice& f, const FontStyleSet& s)
{
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    f.strikeOut = s.strikeOut;
}

// The one font dialog of the window keeps whatever font it was last given or
// returned, from one use to the next, for as long as the window lives. It
// starts as Tahoma 11 pixels (8.25 points at 96 dots per inch).
dlg::FontChoice& FontDialogState(TForm5* form)
{
    static std::unordered_map<const QObject*, dlg::FontChoice> states;
    auto it = states.find(form);
    if (it == states.end()) {
        dlg::FontChoice initial;
        initial.family = QStringLiteral("Tahoma");
        initial.pointSize = 11.0 * 72.0 / 96.0;
        initial.color = Qt::black;
        it = states.emplace(form, initial).first;
        QObject::connect(form, &QObject::destroyed, [](QObject* o) { states.erase(o); });
    }
    return it->second;
}

} // namespace

void TForm5::img_TitleFontClick()
{
    dlg::FontChoice& dialog = FontDialogState(this);
    // The dialog is given the title's font.
    dialog.family = FSettings.TitleFont;
    dialog.pointSize = FSettings.TitleFontSize;
    dialog.color = QColorFromHexString(FSettings.TitleColor);
    SetStyles(dialog, StyleFromNumber(FSettings.TitleStyle));
    if (dlg::chooseFont(this, dialog)) {
        FSettings.TitleFont = dialog.family;
        FSettings.TitleFontSize = int(std::lround(dialog.pointSize));
        FSettings.TitleColor = BgrColor::fromQColor(dialog.color).toHexString();
        FSettings.TitleStyle = StyleToNumber(StylesOf(dialog));
    }
    // Confirmed or not, the title is painted again.
    RedrawTitle(true);
}

void TForm5::img_MenuFontClick()
{
    dlg::FontChoice& dialog = FontDialogState(this);
    // Name, colour and size; the style stays as the dialog last had it.
    dialog.family = FSettings.MenuFont;
    dialog.color = QColorFromHexString(FSettings.MenuTextColor);
    dialog.pointSize = Trunc(FSettings.MenuFontSize);
    // Only typeface, size, colour and bold are kept.
    if (dlg::chooseFont(this, dialog)) {
        FSettings.MenuFont = dialog.family;
        FSettings.MenuFontSize = dialog.pointSize;
        FSettings.MenuTextColor = BgrColor::fromQColor(dialog.color).toHexString();
        FSettings.MenuFontBold = (StyleToNumber(StylesOf(dialog)) & 8) == 8;
    }

    // Confirmed or not, the menu label is laid out again; the position
    // stays.
    const ThemeSettings& s = FSettings;
    const MenuLabelBox box = MenuLabelLayout(s);
    lbl_grldrMenu->resize(box.size());

    const QColor color = QColorFromHexString(s.MenuTextColor);
    QFont font = lbl_grldrMenu->font();
    // Points at the window's fixed 96 dots per inch (the window is not scaled).
    font.setPixelSize(std::max(1, int(std::lround(box.points * 96.0 / 72.0))));
    const QString family = platform::InstalledFamilyFor(s.MenuFont);
    font.setFamily(family.isEmpty() ? s.MenuFont : family);
    QPalette pal = lbl_grldrMenu->palette();
    pal.setColor(QPalette::WindowText, color);
    lbl_grldrMenu->setPalette(pal);
    font.setBold(s.MenuFontBold);
    lbl_grldrMenu->setFont(font);
    // The label sizes itself to its text in the new font, then shows the
    // boot font's glyphs when that font is at hand.
    lbl_grldrMenu->setText(MenuLabelText(s.MenuTitles));
    lbl_grldrMenu->adjustSize();
    ShowBootMenu();
}
