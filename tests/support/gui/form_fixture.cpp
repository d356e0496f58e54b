#include "form_fixture.h"

#include "gui/controls/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

namespace dlg = platform::dialogs;

FormFixture::FormFixture(bool withKit)
    : m_kit(withKit)
{
    dlg::setAutomaticAnswers(true);
    dlg::takeShownMessages();
    dlg::setExitHook([this](int code) { m_exitCode = code; });
    m_form = std::make_unique<MainWindow>();
}

FormFixture::~FormFixture()
{
    m_form.reset();
    dlg::setExitHook({});
}

bool FormFixture::start(bool show)
{
    if (!m_form->runStartupChecks())
        return false;
    if (show) {
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            return false;
    }
    return true;
}

// The widget under a client point of the window. The window's own child
// lookup is used rather than QApplication::widgetAt: the offscreen platform's
// screen is 800 x 600, smaller than the window, and widgetAt finds nothing
// outside the screen.
QWidget* FormFixture::widgetAtClient(const QPoint& client)
{
    QWidget* w = m_form->childAt(client);
    return w ? w : m_form.get();
}

QPoint FormFixture::centerOf(QWidget* w)
{
    return w->mapTo(m_form.get(), w->rect().center());
}

QWidget* FormFixture::moveTo(QPoint client)
{
    // Hover looks follow the cursor (its enter and leave events): this one
    // move does take the real cursor there.
    const QPoint global = m_form->mapToGlobal(client);
    QCursor::setPos(global);
    QWidget* w = widgetAtClient(client);
    QTest::mouseMove(w, w->mapFromGlobal(global));
    return w;
}

void FormFixture::click(QPoint client, Qt::MouseButton button)
{
    QWidget* w = widgetAtClient(client);
    QTest::mouseClick(w, button, Qt::NoModifier, w->mapFrom(m_form.get(), client));
}

void FormFixture::doubleClick(QPoint client)
{
    QWidget* w = widgetAtClient(client);
    const QPoint p = w->mapFrom(m_form.get(), client);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
}

void FormFixture::press(QPoint client, Qt::MouseButton button)
{
    QWidget* w = widgetAtClient(client);
    m_pressed = w;
    QTest::mousePress(w, button, Qt::NoModifier, w->mapFrom(m_form.get(), client));
}

QWidget* FormFixture::grabberOr(const QPoint& client)
{
    QWidget* w = QWidget::mouseGrabber();
    if (!w)
        w = m_pressed.data();
    if (!w)
        w = widgetAtClient(client);
    return w;
}

void FormFixture::release(QPoint client, Qt::MouseButton button)
{
    const QPoint global = m_form->mapToGlobal(client);
    QWidget* w = grabberOr(client);
    m_pressed = nullptr;
    QTest::mouseRelease(w, button, Qt::NoModifier, w->mapFromGlobal(global));
}

void FormFixture::drag(QPoint to)
{
    const QPoint global = m_form->mapToGlobal(to);
    QWidget* w = grabberOr(to);
    QMouseEvent move(QEvent::MouseMove, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
