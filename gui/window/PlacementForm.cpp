// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "gui/window/MainWindow.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <QCoreApplication>
#include <QLineEdit>

void MainWindow::placeAt(QObject* sender, QPoint global)
{
    // In desktop mode the title stays as it is, whichever caller came here.
    if (desktopMode())
        return;
    // The sender serves purely as a flag: when set, the title goes to the clicked point; when
    // null, as from startBootPreview, global is ignored and the last placement is repeated with
    // the current title text.
    if (sender) {
        m_preview->showTitledPicture(m_session->placeTitle(clientPoint(global), m_titleEdit->text()));
        return;
    }
    // No value means there is no earlier placement to repeat, so the user is asked to double-click
    // first.
    const std::optional<QImage> titled = m_session->placeTitleAgain(m_titleEdit->text());
    if (!titled) {
        platform::dialogs::messageBox(this, QCoreApplication::translate("TForm5", "请先在图中双击鼠标左键定位标题。"), windowCaption(),
                                      platform::dialogs::Icon::Information, platform::dialogs::Ok);
        return;
    }
    m_preview->showTitledPicture(*titled);
}

void MainWindow::startBootPreview()
{
    placeAt(nullptr, QPoint());
}

void MainWindow::previewPressed(Qt::MouseButton button, QPoint global)
{
    if (desktopMode() || button != Qt::RightButton)
        return;
    m_preview->moveMenu(m_session->placeMenu(clientPoint(global)));
}

void MainWindow::previewMouseMoved(QPoint global)
{
    m_preview->showReadout(m_session->readout(clientPoint(global)));
}

void MainWindow::barPressed(QPoint global)
{
    // The drag starts from the pointer and the bar's place together; barDragged and barReleased
    // then pass on the bar's place at their own moment.
    m_session->beginBarDrag(global, m_preview->barPlace());
}

void MainWindow::barDragged(QPoint global)
{
    m_preview->moveBar(m_session->moveBar(global, m_preview->barPlace()));
}

void MainWindow::barReleased()
{
    m_session->endBarDrag(m_preview->barPlace());
    m_preview->barDropped();
}
