#include "form_fixture.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

namespace dlg = platform::dialogs;

FormFixture::FormFixture(bool withKit)
    : m_kit(withKit)
{
    dlg::setAutomaticAnswers(true);
    dlg::takeShownMessages();
    dlg::setExitHook([this](int code) { m_exitCode = code; });
    m_form = std::make_unique<TForm5>();
}

FormFixture::~FormFixture()
{
    m_form.reset();
    dlg::setExitHook({});
}

bool FormFixture::start(bool show)
{
    if (!m_form->FormCreate())
        return false;
    if (show) {
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            return false;
    }
    return true;
}

QWidget* FormFixture::moveTo(QPoint client)
{
    const QPoint global = m_form->mapToGlobal(client);
    QCursor::setPos(global);
    QWidget* w = QApplication::widgetAt(global);
    if (!w)
        w = m_form.get();
    QTest::mouseMove(w, w->mapFromGlobal(global));
    return w;
}

void FormFixture::click(QPoint client, Qt::MouseButton button)
{
    QWidget* w = moveTo(client);
    QTest::mouseClick(w, button, Qt::NoModifier, w->mapFrom(m_form.get(), client));
}

void FormFixture::doubleClick(QPoint client)
{
    QWidget* w = moveTo(client);
    const QPoint p = w->mapFrom(m_form.get(), client);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
}

void FormFixture::press(QPoint client, Qt::MouseButton button)
{
    QWidget* w = moveTo(client);
    QTest::mousePress(w, button, Qt::NoModifier, w->mapFrom(m_form.get(), client));
}

void FormFixture::release(QPoint client, Qt::MouseButton button)
{
    const QPoint global = m_form->mapToGlobal(client);
    QCursor::setPos(global);
    QWidget* w = QWidget::mouseGrabber();
    if (!w)
        w = QApplication::widgetAt(global);
    if (!w)
        w = m_form.get();
    QTest::mouseRelease(w, button, Qt::NoModifier, w->mapFromGlobal(global));
}

void FormFixture::drag(QPoint to)
{
    const QPoint global = m_form->mapToGlobal(to);
    QCursor::setPos(global);
    QWidget* w = QWidget::mouseGrabber();
    if (!w)
        w = QApplication::widgetAt(global);
    if (!w)
        w = m_form.get();
    QMouseEvent move(QEvent::MouseMove, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
