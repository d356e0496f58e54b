#pragma once
#include <QObject>
#include <QPoint>
#include <QString>

class EditingSession;
class PreviewPane;
class QCheckBox;
class QLineEdit;
class QWidget;

// Placement with the mouse on the preview: the title by double click, the
// menu by right click, the timeout bar by dragging, and the mouse read-out.
// The mouse events arrive on the preview's own widgets (PreviewPane's
// signals, which the window connects here, positions on the screen); the
// places are worked out by the editing session, which also keeps the bar's
// drag between press and release, and the preview shows them. In WinPE
// desktop mode (the desktop box checked) the title and menu stay where they are.
class PlacementController final : public QObject {
    Q_OBJECT
public:
    // window maps screen points to the preview's client points and carries
    // its messages (under caption); titleEdit gives the title's text.
    PlacementController(PreviewPane* preview, QWidget* window, const QLineEdit* titleEdit,
                        const QCheckBox* desktopBox, QString caption);

    // The session placed in (null until the program has started).
    void setSession(EditingSession* session) { m_session = session; }

    // A double click at global places the title there. With no sender (the
    // "预览" button) the title is painted again at its last place, or the
    // person is asked to place it first.
    void placeAt(QObject* sender, QPoint global);
    // A right button press moves the menu's corner to global.
    void previewPressed(Qt::MouseButton button, QPoint global);
    // The read-out line follows the mouse.
    void previewMouseMoved(QPoint global);
    // The timeout bar: pressed, dragged to global, released (its place stored).
    void barPressed(QPoint global);
    void barDragged(QPoint global);
    void barReleased();

private:
    bool desktopMode() const;
    QPoint clientPoint(QPoint global) const;

    PreviewPane* m_preview;
    QWidget* m_window;
    const QLineEdit* m_titleEdit;
    const QCheckBox* m_desktopBox;
    QString m_caption;
    EditingSession* m_session = nullptr;
};
