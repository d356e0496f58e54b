// Window chrome: moving the borderless window with the mouse and the hover
// pictures of the picture buttons.
#include "gui/window/MainWindow.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"

#include <QMouseEvent>

void MainWindow::connectChrome()
{
    // A press with any button on the chrome, the caption label or the window's
    // own surface moves the window as a title bar would.
    for (EventLabel* l : {m_backgroundPicture, m_caption})
        connect(l, &EventLabel::mousePressed, this, [this](Qt::MouseButton, QPoint global) { startWindowMove(global); });

    struct Hover {
        EventLabel* control;
        const char* normal;
        const char* hover;
    };
    const Hover hovers[] = {
        {m_closeButton, "close21", "close22"},       {m_restoreButton, "btn101", "btn102"},
        {m_saveButton, "save1", "save2"},     {m_choosePictureButton, "sp1", "sp2"},
        {m_titleFontButton, "btn61", "btn62"},       {m_menuFontButton, "btn71", "btn72"},
        {m_bootPreviewButton, "dok1", "dok2"},
    };
    for (const Hover& h : hovers)
        attachHoverPictures(h.control, QString::fromLatin1(h.normal), QString::fromLatin1(h.hover));
}

void MainWindow::startWindowMove(QPoint pressGlobal)
{
    // The platform's interactive move, or, where it has none, the window
    // follows the mouse until the button is released.
    moveWindowWithMouse(this, pressGlobal);
}

void MainWindow::mousePressEvent(QMouseEvent* e)
{
    // The window's own surface acts as a caption, with or without Ctrl held.
    startWindowMove(e->globalPosition().toPoint());
    e->accept();
}

QPoint MainWindow::clientPoint(QPoint global) const
{
    return mapFromGlobal(global);
}
