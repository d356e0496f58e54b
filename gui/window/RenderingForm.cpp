// The title redraw and the boot screen size, as the main window uses them.
#include "gui/window/MainWindow.h"

#include "gui/preview/PreviewPane.h"

#include <QLineEdit>

void MainWindow::redrawTitle(bool restoreFactoryBackground)
{
    m_preview->showTitledPicture(m_session->redrawTitle(restoreFactoryBackground, m_titleEdit->text()));
}
