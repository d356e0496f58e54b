#include "core/platform/TerminationSignals.h"

#include "core/platform/Log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <functional>
#include <windows.h>

namespace platform {

namespace {

TerminationSignals* gInstance = nullptr;

// The end of the session reaches the program's top-level windows as
// WM_QUERYENDSESSION (which it allows) and then WM_ENDSESSION. The program
// must be done when WM_ENDSESSION returns, so the request is delivered there
// and then, on the window's own thread.
class EndSessionFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit EndSessionFilter(std::function<void(int)> deliver, QObject* parent)
        : QObject(parent)
        , m_deliver(std::move(deliver))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EndSessionFilter() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam && !m_delivered) {
            m_delivered = true;
            m_deliver(SIGTERM);
        }
        return false;
    }

private:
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
        m_source = new EndSessionFilter([this](int number) { deliver(number); }, this);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (gInstance == this)
        gInstance = nullptr;
}

void TerminationSignals::deliver(int signalNumber)
{
    qCDebug(lcTrace) << "end request" << signalNumber;
    emit received(signalNumber);
}

} // namespace platform
