/*
 * Turns Qt's mouse events into signals for a label and a panel. The label remembers a left press
 * and adds a click when the release falls inside it; the panel can also drag itself by a grab
 * offset taken at the press.
 */
#include "gui/controls/EventLabel.h"

#include <QMouseEvent>

EventLabel::EventLabel(QWidget* parent)
    : QLabel(parent)
{
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
}

void EventLabel::setPicture(const QPixmap& pm)
{
    setPixmap(pm);
    // Size in layout units: 200x100 pixels at device ratio 2 gives 100x50.
    if (m_autoSize && !pm.isNull())
        resize(pm.deviceIndependentSize().toSize());
}

void EventLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressedLeft = true;
    emit mousePressed(e->button(), e->globalPosition().toPoint());
}

void EventLabel::mouseMoveEvent(QMouseEvent* e)
{
    emit mouseMoved(e->globalPosition().toPoint());
}

void EventLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // Read before the flag is cleared; clicked then follows mouseReleased.
    const bool wasLeft = m_pressedLeft && e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton)
        m_pressedLeft = false;
    emit mouseReleased(e->button(), e->globalPosition().toPoint());
    if (wasLeft && rect().contains(e->position().toPoint()))
        emit clicked();
}

void EventLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Qt sends the second press as a double click, so setting the flag here lets its release
        // emit clicked too.
        m_pressedLeft = true;
        emit doubleClicked(e->globalPosition().toPoint());
    } else {
        emit mousePressed(e->button(), e->globalPosition().toPoint());
    }
}

void EventLabel::enterEvent(QEnterEvent*)
{
    emit entered();
}

void EventLabel::leaveEvent(QEvent*)
{
    emit left();
}

EventPanel::EventPanel(QWidget* parent)
    : QFrame(parent)
{
}

void EventPanel::mousePressEvent(QMouseEvent* e)
{
    if (m_movesItself) {
        m_dragging = true;
        // The offset stays constant while dragging: cursor 500 with the panel at 100 gives 400, so
        // cursor 510 moves it to 110.
        m_grab = e->globalPosition().toPoint() - pos();
    }
    emit mousePressed(e->button());
}

void EventPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging)
        move(e->globalPosition().toPoint() - m_grab);
}

void EventPanel::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
