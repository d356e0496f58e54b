#include "boot/BootRunner.h"

#include <QCoreApplication>

namespace boot {

BootRunner::BootRunner(BootPlan plan, std::shared_ptr<BootMachine> machine)
    : m_plan(std::move(plan))
    , m_machine(std::move(machine))
{
}

BootRunner::~BootRunner()
{
    m_machine->stop();
}

void BootRunner::run()
{
    auto cannotStart = [this](const QString& why) {
        emit failed(QCoreApplication::translate("BootPreview", "无法启动虚拟机预览启动画面：\n") + why);
    };
    const QString iso = m_plan.workDir->path() + QStringLiteral("/boot.iso");
    // The menu boots as the loader reads it, countdown included.
    if (const platform::Result<void> disc =
            makeGrub4dosDisc(m_plan.tools, m_plan.loader, m_plan.archivePath, m_plan.menuBytes, iso);
        !disc)
        return cannotStart(disc.error());
    if (m_machine->ended())
        return;
    if (const platform::Result<void> started = m_machine->start(m_plan.tools, iso); !started) {
        if (!m_machine->ended())
            cannotStart(started.error());
        return;
    }
    emit started(m_machine->pid());
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BootRunner::poll);
    if (poll())
        m_timer->start();
}

bool BootRunner::poll()
{
    const platform::Result<QImage> frame = m_machine->screen();
    if (!frame) {
        m_timer->stop();
        // QEMU is gone or does not answer: reaped now, its files removed,
        // and no later poll replaces this reason with another.
        m_machine->stop();
        if (!m_machine->ended())
            emit failed(QCoreApplication::translate("BootPreview", "虚拟机已停止：") + frame.error());
        return false;
    }
    if (*frame != m_last) {
        m_last = *frame;
        emit frameShown(m_last);
    }
    return true;
}

void BootRunner::pressKey(const QString& qcode)
{
    // A key the machine does not take is lost, as on a real keyboard; the
    // next screen dump tells whether the machine still runs.
    if (m_machine->running())
        (void)m_machine->sendKey(qcode);
}

} // namespace boot
