#include "core/platform/TerminationSignals.h"

#include "core/platform/Log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <csignal>
#include <functional>
#include <string>
#include <windows.h>

namespace platform {

namespace {


TerminationSignals* gInstance = nullptr;

// The end of the session reaches the program's top-level windows as
// WM_QUERYENDSESSION and then WM_ENDSESSION. The program must be done when
// WM_ENDSESSION returns, so the request is delivered there and then, on the
// window's own thread. While the session end is held (a save runs),
// WM_QUERYENDSESSION is answered "not now"; a WM_ENDSESSION that comes
// anyway is answered only once the hold is released, the event loop running
// meanwhile so the save can finish and the window end the program.
class EndSessionFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    EndSessionFilter(TerminationSignals* owner, std::function<void(int)> deliver)
        : QObject(owner)
        , m_owner(owner)
        , m_deliver(std::move(deliver))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EndSessionFilter() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION && m_owner->sessionEndHeld()) {
            qCDebug(lcTrace) << "session end asked for while held: answered not now";
            if (result)
                *result = FALSE;
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            if (!m_delivered) {
                m_delivered = true;
                m_deliver(SIGTERM);
            }
            if (m_owner->sessionEndHeld()) {
                qCDebug(lcTrace) << "session ends while held: waiting for the release";
                QEventLoop wait;
                QObject::connect(m_owner, &TerminationSignals::sessionEndReleased, &wait, &QEventLoop::quit);
                if (m_owner->sessionEndHeld())
                    wait.exec();
            }
        }
        return false;
    }

private:
    TerminationSignals* m_owner;
    std::function<void(int)> m_deliver;
    bool m_delivered = false;
};

// Runs on a thread the system starts for the event. The request goes to the
// event loop; for the events after which the system ends the process as soon
// as the handler returns, the handler waits a while so the program can end
// itself first.
BOOL WINAPI onConsoleEvent(DWORD type)
{
    TerminationSignals* target = gInstance;
    if (!target)
        return FALSE;
    const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
    const int number = interrupt ? SIGINT : SIGTERM;
    QMetaObject::invokeMethod(target, "received", Qt::QueuedConnection, Q_ARG(int, number));
    if (!interrupt)
        QThread::msleep(4000);
    return TRUE;
}

} // namespace

TerminationSignals* TerminationSignals::install(QObject* parent)
{
    if (!gInstance)
        gInstance = new TerminationSignals(parent);
    return gInstance;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        m_source = new EndSessionFilter(this, [this](int number) { deliver(number); });
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (gInstance == this)
        gInstance = nullptr;
}

void TerminationSignals::holdSessionEnd(quintptr window, const QString& reason)
{
    if (m_held)
        return;
    m_held = true;
    m_heldWindow = window;
    const std::wstring text = reason.toStdWString();
    if (window && !ShutdownBlockReasonCreate(reinterpret_cast<HWND>(window), text.c_str()))
        qCDebug(lcTrace) << "no shutdown block reason:" << GetLastError();
}

void TerminationSignals::releaseSessionEnd()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_heldWindow)
        ShutdownBlockReasonDestroy(reinterpret_cast<HWND>(m_heldWindow));
    m_heldWindow = 0;
    emit sessionEndReleased();
}

void TerminationSignals::deliver(int signalNumber)
{
    qCDebug(lcTrace) << "end request" << signalNumber;
    emit received(signalNumber);
}

} // namespace platform
