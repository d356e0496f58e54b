#pragma once
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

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

// Runs one boot preview on a thread of its own, so the window that shows it
// never waits for the virtual machine: makes the boot disc, starts QEMU,
// then reads the screen every 100 ms and passes keys on. Frames and failures
// come back as signals. The machine is shared with the side that started
// the preview, which ends it with BootMachine::end() from its own thread;
// the runner reaps it and removes its files when it is destroyed, on the
// machine's thread.
class BootRunner final : public QObject {
    Q_OBJECT
public:
    BootRunner(BootPlan plan, std::shared_ptr<BootMachine> machine);
    ~BootRunner() override;

public slots:
    void run();
    void pressKey(const QString& qcode);

signals:
    // The machine runs (its process id).
    void started(qint64 pid);
    // A screen that differs from the one before.
    void frameShown(const QImage& frame);
    // The disc or the machine failed, or the machine stopped: once a run,
    // with the reason of the first failure.
    void failed(const QString& why);

private:
    // Reads the screen once; false (and failed() told) when the machine no
    // longer answers.
    bool poll();

    BootPlan m_plan;
    std::shared_ptr<BootMachine> m_machine;
    QTimer* m_timer = nullptr;
    QImage m_last;
};

} // namespace boot
