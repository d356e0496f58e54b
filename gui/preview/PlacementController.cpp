// Placement with the mouse on the preview: title, menu, timeout bar, read-out.
#include "gui/preview/PlacementController.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"
#include "core/session/EditingSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

// No signals are connected here and m_session stays null, so setSession must run before a handler
// reaches the session; none of them checks it.
PlacementController::PlacementController(PreviewPane* preview, QWidget* window, const QLineEdit* titleEdit,
                                         const QCheckBox* desktopBox, QString caption)
    : QObject(window)
    , m_preview(preview)
    , m_window(window)
    , m_titleEdit(titleEdit)
    , m_desktopBox(desktopBox)
    , m_caption(std::move(caption))
{
}

bool PlacementController::desktopMode() const
{
    return m_desktopBox->isChecked();
}

QPoint PlacementController::clientPoint(QPoint global) const
{
    return m_window->mapFromGlobal(global);
}

void PlacementController::placeAt(QObject* sender, QPoint global)
{
    if (desktopMode())
        return;
    // The sender only tells a real double click from a repeat; without one, global is ignored.
    if (sender) {
        // The pane tests this image only for null, then loads tempBackgroundNew, so that file must
        // be written before placeTitle returns.
        m_preview->showTitledPicture(m_session->placeTitle(clientPoint(global), m_titleEdit->text()));
        return;
    }
    const std::optional<QImage> titled = m_session->placeTitleAgain(m_titleEdit->text());
    if (!titled) {
        platform::dialogs::messageBox(m_window, QCoreApplication::translate("MainWindow", "请先在图中双击鼠标左键定位标题。"),
                                      m_caption, platform::dialogs::Icon::Information, platform::dialogs::Ok);
        return;
    }
    m_preview->showTitledPicture(*titled);
}

void PlacementController::previewPressed(Qt::MouseButton button, QPoint global)
{
    if (desktopMode() || button != Qt::RightButton)
        return;
    m_preview->moveMenu(m_session->placeMenu(clientPoint(global)));
}

void PlacementController::previewMouseMoved(QPoint global)
{
    m_preview->showReadout(m_session->readout(clientPoint(global)));
}

void PlacementController::barPressed(QPoint global)
{
    // Unlike title and menu places, the bar's points stay in screen coordinates, here and in
    // barDragged.
    m_session->beginBarDrag(global, m_preview->barPlace());
}

void PlacementController::barDragged(QPoint global)
{
    m_preview->moveBar(m_session->moveBar(global, m_preview->barPlace()));
}

void PlacementController::barReleased()
{
    // The session must store the place first: barDropped discards the pane's own drag position and
    // redraws the menu from the settings, which would otherwise still hold the grab.
    m_session->endBarDrag(m_preview->barPlace());
    m_preview->barDropped();
}
