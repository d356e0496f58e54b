// Preview synchronisation, the window's side: the preview shown anew, the
// theme values in the menu controls, the guards of the two menu number fields
// and the switch between the boot background and WinPE desktop modes.
#include "gui/window/MainWindow.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/UpDown.h"
#include "gui/preview/PreviewPane.h"
#include "core/formats/MenuFile.h"
#include "core/session/PreviewGeometry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

platform::Result<void> MainWindow::refreshPreview()
{
    // The stored "图片优化" choice (MYSET), read when the workspace was prepared.
    m_optimisePicturesBox->setChecked(m_session->optimisePictures());
    if (platform::Result<void> shown = m_preview->refreshPicture(); !shown)
        return shown;
    showMenuOptions();
    return m_preview->refreshBar();
}

void MainWindow::showMenuOptions()
{
    const ThemeSettings& s = settings();
    // A value the menu gives as something other than a number ("default
    // saved", "timeout -1") is left to the menu: its edit is shown empty and
    // disabled, and the save keeps the line as it is.
    const auto fixedNote = [](const QString& keyword, const QString& argument) {
        return QCoreApplication::translate("PreviewForm", "菜单文件中为“%1 %2”，这里不作修改。")
            .arg(keyword, argument.trimmed());
    };
    m_defaultEntryEdit->setText(defaultEntryShown(s));
    const bool defaultFixed = !s.defaultEntryOther.isEmpty();
    m_defaultEntryEdit->setEnabled(!defaultFixed);
    m_defaultEntryUpDown->setEnabled(!defaultFixed);
    m_defaultEntryEdit->setToolTip(defaultFixed ? fixedNote(QStringLiteral("default"), s.defaultEntryOther)
                                             : QString());
    m_timeoutEdit->setText(s.timeout);
    const bool timeoutFixed = !s.timeoutOther.isEmpty();
    m_timeoutEdit->setEnabled(!timeoutFixed);
    m_timeoutUpDown->setEnabled(!timeoutFixed);
    m_timeoutEdit->setToolTip(timeoutFixed ? fixedNote(QStringLiteral("timeout"), s.timeoutOther) : QString());
    m_defaultEntryUpDown->setMaximum(std::max(1, truncToInt(s.menuTitleCount)));
}

void MainWindow::defaultEntryEdited()
{
    const QString text = guardDefaultEntryText(m_defaultEntryEdit->text(), settings());
    if (text != m_defaultEntryEdit->text())
        m_defaultEntryEdit->setText(text);
}

void MainWindow::timeoutEdited()
{
    const QString text = guardTimeoutText(m_timeoutEdit->text(), settings());
    if (text != m_timeoutEdit->text())
        m_timeoutEdit->setText(text);
}

bool MainWindow::desktopMode() const
{
    return m_desktopBackgroundBox->isChecked();
}

// The two boxes act as a pair of radio choices: each handler unchecks the
// other box and sets its own to the opposite; the program-made changes run
// the handlers again until both settle, the clicked mode applied last.
platform::Result<void> MainWindow::bootBackgroundToggled()
{
    m_desktopBackgroundBox->setChecked(false);
    m_bootBackgroundBox->setChecked(!m_desktopBackgroundBox->isChecked());
    m_optimisePicturesBox->setEnabled(true);
    m_titleFontButton->setEnabled(true);
    m_menuFontButton->setEnabled(true);
    return m_preview->showBootScreen();
}

platform::Result<void> MainWindow::desktopBackgroundToggled()
{
    m_bootBackgroundBox->setChecked(false);
    m_desktopBackgroundBox->setChecked(!m_bootBackgroundBox->isChecked());
    m_optimisePicturesBox->setEnabled(false);
    m_titleFontButton->setEnabled(false);
    m_menuFontButton->setEnabled(false);
    return m_preview->showDesktop();
}
