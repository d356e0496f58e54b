#pragma once
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>

namespace boot {

// What a boot preview boots, gathered by quick checks before it starts.
struct BootPlan {
    BootTools tools;
    QString loader;        // GRUB4DOS grldr
    QString archivePath;   // the theme archive
    QByteArray menuBytes;  // the menu file as the loader reads it
    // The boot disc and the screen dumps are written here; it lives as long
    // as the machine's thread needs it.
    std::shared_ptr<QTemporaryDir> workDir;
};

// What the thread that starts a preview and the thread that runs it share:
// QEMU's process id, so the machine can be ended by it at once from either
// side, and whether the preview has been closed.
struct BootRunState {
    std::atomic<qint64> pid{0};
    std::atomic<bool> closed{false};
    // Marks the preview closed and kills QEMU by its process id.
    void end();
};

// Runs one boot preview on a thread of its own, so the window that shows it
// never waits for the virtual machine: makes the boot disc, starts QEMU,
// then reads the screen every 100 ms and passes keys on. Frames and failures
// come back as signals.
class BootRunner final : public QObject {
    Q_OBJECT
public:
    BootRunner(BootPlan plan, std::shared_ptr<BootRunState> state);
    ~BootRunner() override;

public slots:
    void run();
    void pressKey(const QString& qcode);

signals:
    // The machine runs (its process id).
    void started(qint64 pid);
    // A screen that differs from the one before.
    void frameShown(const QImage& frame);
    // The disc or the machine failed, or the machine stopped.
    void failed(const QString& why);

private:
    void poll();

    BootPlan m_plan;
    std::shared_ptr<BootRunState> m_state;
    std::unique_ptr<BootMachine> m_machine;
    QTimer* m_timer = nullptr;
    QImage m_last;
};

} // namespace boot
