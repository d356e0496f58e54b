// Preview synchronisation, the window's side: the preview shown anew, the
// theme values in the menu controls, the guards of the two menu number fields
// and the switch between the boot background and WinPE desktop modes.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/UpDown.h"
#include "gui/preview/PreviewPane.h"
#include "core/formats/MenuFile.h"
#include "core/session/PreviewGeometry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

platform::Result<void> TForm5::RefreshPreview()
{
    // The stored "图片优化" choice (MYSET), read when the workspace was prepared.
    chk_ImgQulity->setChecked(FSession->optimisePictures());
    if (platform::Result<void> shown = FPreview->RefreshPicture(); !shown)
        return shown;
    ShowMenuOptions();
    return FPreview->RefreshBar();
}

void TForm5::ShowMenuOptions()
{
    const ThemeSettings& s = Settings();
    // A value the menu gives as something other than a number ("default
    // saved", "timeout -1") is left to the menu: its edit is shown empty and
    // disabled, and the save keeps the line as it is.
    const auto fixedNote = [](const QString& keyword, const QString& argument) {
        return QCoreApplication::translate("PreviewForm", "菜单文件中为“%1 %2”，这里不作修改。")
            .arg(keyword, argument.trimmed());
    };
    edt_defaultItem->setText(DefaultEntryShown(s));
    const bool defaultFixed = !s.DefaultEntryOther.isEmpty();
    edt_defaultItem->setEnabled(!defaultFixed);
    ud_defaultItem->setEnabled(!defaultFixed);
    edt_defaultItem->setToolTip(defaultFixed ? fixedNote(QStringLiteral("default"), s.DefaultEntryOther)
                                             : QString());
    edt_timeout->setText(s.Timeout);
    const bool timeoutFixed = !s.TimeoutOther.isEmpty();
    edt_timeout->setEnabled(!timeoutFixed);
    ud_timeout->setEnabled(!timeoutFixed);
    edt_timeout->setToolTip(timeoutFixed ? fixedNote(QStringLiteral("timeout"), s.TimeoutOther) : QString());
    ud_defaultItem->setMaximum(std::max(1, Trunc(s.MenuTitleCount)));
}

void TForm5::edt_defaultItemChange()
{
    const QString text = GuardDefaultEntryText(edt_defaultItem->text(), Settings());
    if (text != edt_defaultItem->text())
        edt_defaultItem->setText(text);
}

void TForm5::edt_timeoutChange()
{
    const QString text = GuardTimeoutText(edt_timeout->text(), Settings());
    if (text != edt_timeout->text())
        edt_timeout->setText(text);
}

bool TForm5::DesktopMode() const
{
    return chk_PEbackground->isChecked();
}

// The two boxes act as a pair of radio choices: each handler unchecks the
// other box and sets its own to the opposite; the program-made changes run
// the handlers again until both settle, the clicked mode applied last.
platform::Result<void> TForm5::chk_StartupBackgroundClick()
{
    chk_PEbackground->setChecked(false);
    chk_StartupBackground->setChecked(!chk_PEbackground->isChecked());
    chk_ImgQulity->setEnabled(true);
    img_TitleFont->setEnabled(true);
    img_MenuFont->setEnabled(true);
    return FPreview->ShowBootScreen();
}

platform::Result<void> TForm5::chk_PEbackgroundClick()
{
    chk_StartupBackground->setChecked(false);
    chk_PEbackground->setChecked(!chk_StartupBackground->isChecked());
    chk_ImgQulity->setEnabled(false);
    img_TitleFont->setEnabled(false);
    img_MenuFont->setEnabled(false);
    return FPreview->ShowDesktop();
}
