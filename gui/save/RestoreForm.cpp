// Restore defaults: the working copy and the pictures made since the window
// was shown are thrown away, the factory desktop picture and the factory item
// selection come back, and the window is prepared again as when first shown.
// The reference copy, MENU.LST, gfba and the results in Custom stay.
#include "gui/window/MainWindow.h"
#include "gui/save/SaveController.h"

platform::Result<void> MainWindow::restoreDefaults()
{
    if (m_save->running())
        return {};
    if (platform::Result<void> restored = m_session->restore(); !restored)
        return restored;
    return loadTheme();
}
