#include "boot/BootRunner.h"

#include "core/platform/Process.h"

#include <QCoreApplication>

namespace boot {

void BootRunState::end()
{
    closed = true;
    platform::KillProcess(pid.load());
}

BootRunner::BootRunner(BootPlan plan, std::shared_ptr<BootRunState> state)
    : m_plan(std::move(plan))
    , m_state(std::move(state))
{
}

BootRunner::~BootRunner()
{
    if (m_machine)
        m_machine->stop();
    m_state->pid = 0;
}

void BootRunner::run()
{
    auto cannotStart = [this](const QString& why) {
        emit failed(QCoreApplication::translate("BootPreview", "无法启动虚拟机预览启动画面：\n") + why);
    };
    const QString iso = m_plan.workDir->path() + QStringLiteral("/boot.iso");
    // The menu boots as the loader reads it, countdown included.
    if (const platform::Result<void> disc =
            MakeGrub4dosDisc(m_plan.tools, m_plan.loader, m_plan.archivePath, m_plan.menuBytes, iso);
        !disc)
        return cannotStart(disc.error());
    if (m_state->closed)
        return;
    m_machine = std::make_unique<BootMachine>();
    const auto launched = [this](qint64 pid) {
        m_state->pid = pid;
        // Closed before QEMU's id was known: end it now.
        if (m_state->closed)
            platform::KillProcess(pid);
    };
    if (const platform::Result<void> started = m_machine->start(m_plan.tools, iso, launched); !started) {
        if (!m_state->closed)
            cannotStart(started.error());
        return;
    }
    if (m_state->closed) {
        m_machine->stop();
        m_state->pid = 0;
        return;
    }
    emit started(m_machine->pid());
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BootRunner::poll);
    poll();
    m_timer->start();
}

void BootRunner::poll()
{
    if (!m_machine)
        return;
    const platform::Result<QImage> frame = m_machine->screen();
    if (!frame) {
        m_timer->stop();
        if (!m_state->closed)
            emit failed(QCoreApplication::translate("BootPreview", "虚拟机已停止：") + frame.error());
        return;
    }
    if (*frame == m_last)
        return;
    m_last = *frame;
    emit frameShown(m_last);
}

void BootRunner::pressKey(const QString& qcode)
{
    // A key the machine does not take is lost, as on a real keyboard; the
    // next screen dump tells whether the machine still runs.
    if (m_machine && m_machine->running())
        (void)m_machine->sendKey(qcode);
}

} // namespace boot
