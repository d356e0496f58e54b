#pragma once
#include <QFrame>
#include <QLabel>

// A picture or text control that reports its mouse events as signals, the way
// the window's event handlers expect them: press, move, release, click, double
// click, enter and leave. Press, move, release and double click carry the
// event's position on the screen (global), so a handler places things where
// the mouse was when the event happened, not where the cursor is by the time
// the handler runs. With autoSize it takes the size of its picture.
class EventLabel final : public QLabel {
    Q_OBJECT
public:
    explicit EventLabel(QWidget* parent = nullptr);

    void setAutoSize(bool on) { m_autoSize = on; }
    bool autoSize() const { return m_autoSize; }
    // Shows a picture; with autoSize the control takes its size.
    void setPicture(const QPixmap& pm);

signals:
    void mousePressed(Qt::MouseButton button, QPoint global);
    void mouseMoved(QPoint global);
    void mouseReleased(Qt::MouseButton button, QPoint global);
    void clicked();
    void doubleClicked(QPoint global);
    void entered();
    void left();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    bool m_autoSize = false;
    bool m_pressedLeft = false;
};

// A plain panel that reports presses on its own surface. With
// movesItself, a press on its uncovered border drags the panel inside its
// parent until the button is released.
class EventPanel final : public QFrame {
    Q_OBJECT
public:
    explicit EventPanel(QWidget* parent = nullptr);
    void setMovesItself(bool on) { m_movesItself = on; }

signals:
    void mousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_movesItself = false;
    bool m_dragging = false;
    QPoint m_grab;
};
