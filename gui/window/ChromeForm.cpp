// Window chrome: moving the borderless window with the mouse and the hover
// pictures of the picture buttons.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"

#include <QMouseEvent>

void TForm5::ConnectChrome()
{
    // A press with any button on the chrome, the caption label or the window's
    // own surface moves the window as a title bar would.
    for (EventLabel* l : {img_background, lbl_Caption})
        connect(l, &EventLabel::mousePressed, this, [this](Qt::MouseButton, QPoint global) { StartWindowMove(global); });

    struct Hover {
        EventLabel* control;
        const char* normal;
        const char* hover;
    };
    const Hover hovers[] = {
        {img_Close, "close21", "close22"},       {img_recoveryDefault, "btn101", "btn102"},
        {img_SaveSetting, "save1", "save2"},     {img_SelectImage, "sp1", "sp2"},
        {img_TitleFont, "btn61", "btn62"},       {img_MenuFont, "btn71", "btn72"},
        {img_PreView, "dok1", "dok2"},
    };
    for (const Hover& h : hovers)
        AttachHoverPictures(h.control, QString::fromLatin1(h.normal), QString::fromLatin1(h.hover));
}

void TForm5::StartWindowMove(QPoint pressGlobal)
{
    // The platform's interactive move, or, where it has none, the window
    // follows the mouse until the button is released.
    MoveWindowWithMouse(this, pressGlobal);
}

void TForm5::mousePressEvent(QMouseEvent* e)
{
    // The window's own surface acts as a caption, with or without Ctrl held.
    StartWindowMove(e->globalPosition().toPoint());
    e->accept();
}

QPoint TForm5::ClientPoint(QPoint global) const
{
    return mapFromGlobal(global);
}
