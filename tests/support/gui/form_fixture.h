#pragma once
#include "gui/window/MainWindow.h"
#include "kit.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <memory>

// The main window started on a private copy of the sample kit, with every
// dialog answered through the seam and the process end recorded instead of
// ending the test.
class FormFixture final {
public:
    explicit FormFixture(bool withKit = true);
    ~FormFixture();

    // Runs runStartupChecks and, when it passes and show is true, shows the window
    // (which runs formShow). Returns runStartupChecks's result.
    bool start(bool show = true);

    MainWindow& form() { return *m_form; }
    KitFolder& kit() { return m_kit; }
    int exitCode() const { return m_exitCode; } // -1 while the process was not ended

    // Moves the mouse cursor to a client point of the window (as a person
    // moving the mouse there; hover looks follow the cursor) and returns the
    // widget under it.
    QWidget* moveTo(QPoint client);
    // Real mouse events at a client point, on the widget that lies there.
    // These leave the real cursor where it is: the window takes every
    // position from the event.
    void click(QPoint client, Qt::MouseButton button = Qt::LeftButton);
    // The centre of w in the form's client coordinates.
    QPoint centerOf(QWidget* w);
    void doubleClick(QPoint client);
    void press(QPoint client, Qt::MouseButton button = Qt::LeftButton);
    void release(QPoint client, Qt::MouseButton button = Qt::LeftButton);
    // A move with the left button held. Like the window system, the fixture
    // sends moves and the release to the widget that took the press until the
    // button is released (the implicit grab), wherever the cursor is.
    void drag(QPoint to);

private:
    KitFolder m_kit;
    std::unique_ptr<MainWindow> m_form;
    int m_exitCode = -1;
    QPointer<QWidget> m_pressed; // the widget that took the last press, until its release
    QWidget* widgetAtClient(const QPoint& client);
    QWidget* grabberOr(const QPoint& client);
};
