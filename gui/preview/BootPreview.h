#pragma once
#include "boot/BootRunner.h"
#include "core/platform/Result.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class QThread;

// A window that shows the real boot screen of a kit's last saved theme: the
// theme archive and menu booted in QEMU, the screen shown live, the keys
// typed into the window passed on to the machine so the menu can be tried.
// It boots with the kit's own loader (GRUB4DOS) when the kit has one (grldr
// at the root of the stick that holds the kit, or the settings file's
// BootLoader=), else with the GRUB4DOS this program ships; its caption says
// which.
class BootPreviewWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BootPreviewWindow(QWidget* parent = nullptr);
    ~BootPreviewWindow() override;

    // Checks that the kit's saved theme can boot, then makes its boot disc
    // and starts the machine on a thread of its own; the window shows
    // "正在启动……" until the first frame comes. A failure (Chinese text
    // first, then the system's own) when a package is missing or the theme
    // cannot be read; the window then shows nothing. A failure of the disc or
    // the machine later is shown in the window.
    platform::Result<void> start(const QString& kitDir);

    // The QEMU key name of a key, or empty when the machine has none.
    static QString keyName(int key, const QString& text);

    // QEMU's process id once it runs, else 0.
    qint64 machinePid() const { return m_machine ? m_machine->pid() : 0; }
    // The GRUB4DOS loader file the preview boots with.
    const QString& loader() const { return m_loader; }

    // Ends the machine and waits for its thread (a few seconds at most:
    // QEMU is dead by then), which reaps QEMU and removes the boot disc and
    // the screen dumps. Closing the window does this; so does the end of
    // the program, which does not wait for the window to close.
    void endMachine();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

signals:
    // A key for the machine, passed to the thread that runs it.
    void keyForMachine(const QString& qcode);

private:
    void showFrame(const QImage& frame);
    void showFailure(const QString& why);

    QLabel* m_screen = nullptr;
    QLabel* m_status = nullptr;
    std::shared_ptr<boot::BootMachine> m_machine;
    QThread* m_thread = nullptr;
    bool m_running = false;
    QString m_loader;
};

// Opens the boot preview of the kit in dataPath, owned by owner; a failure
// is shown in a message box (caption "提醒！").
void showBootPreview(QWidget* owner, const QString& dataPath);

// kestovan-theme --boot-preview [KIT FOLDER]: the boot preview alone, of the
// given kit or the user's kit data folder. Returns the process exit code once
// the window is closed (1 when the preview could not start; the reason is
// shown and written to standard error).
int runBootPreview(const QString& kitDir);
