#pragma once
#include "core/platform/Result.h"

#include <QPixmap>
#include <QString>

class EventLabel;
class QWidget;

// Pictures compiled into the program, looked up by name without regard to
// letter case (":/res/<name>"). Decoded pictures are cached. Fails, naming
// the picture, when the program lacks the resource.
platform::Result<QPixmap> resourcePicture(const QString& name);

// A picture of the windows' own chrome, set while a window is built or as the
// mouse moves over it, where no handler is there to show a message: a
// missing one is a broken build, and the program ends with the text naming
// it.
QPixmap chromePicture(const QString& name);

// The hover rule of the picture buttons: every move over the control shows
// its hover picture and sets the application-wide hand cursor; leaving it
// shows the normal picture and puts the default cursor back.
void attachHoverPictures(EventLabel* picture, const QString& normalName, const QString& hoverName);

// The application-wide hand cursor and its reset.
void setHandCursor();
void resetCursor();

// Moves a borderless window with the mouse, as a press on a title bar would:
// releases the mouse capture and asks the platform for its interactive move.
// Where the platform has none (startSystemMove refused), the window follows
// the mouse by itself until the button is released, keeping the offset of
// pressGlobal, the press event's position on the screen. True when a move
// started.
bool moveWindowWithMouse(QWidget* window, QPoint pressGlobal);
