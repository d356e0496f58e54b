// The save: the window hands the theme values and its two menu fields to the
// save controller (gui/save/SaveController.h), which runs the save pipeline
// on a worker thread and takes up its outcome.
#include "gui/window/MainWindow.h"
#include "core/session/PreviewFont.h"

#include "gui/save/SaveController.h"

#include <QLineEdit>

void MainWindow::save()
{
    if (m_save->running())
        return;
    SaveRequest request = m_session->saveRequest(m_defaultEntryEdit->text(), m_timeoutEdit->text());
    request.previewFontFolder = previewFonts()->folder();
    m_save->Start(*m_session, std::move(request));
}
