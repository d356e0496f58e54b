#pragma once
#include "boot/BootMachine.h"
#include "core/platform/Result.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

// A window that shows the real boot screen of a kit's last saved theme: the
// theme archive and menu booted in QEMU, the screen shown live, the keys
// typed into the window passed on to the machine so the menu can be tried.
// It boots with the kit's own loader (GRUB4DOS) when the kit has one (grldr
// at the root of the stick that holds the kit, or the settings file's
// BootLoader=), else with isolinux; its caption says which.
class BootPreviewWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BootPreviewWindow(QWidget* parent = nullptr);
    ~BootPreviewWindow() override;

    // Makes the boot disc of the kit's saved theme and starts the machine.
    // A failure (Chinese text first, then the system's own) when a package
    // is missing or something fails; the window then shows nothing.
    platform::Result<void> start(const QString& kitDir);

    // The QEMU key name of a key, or empty when the machine has none.
    static QString KeyName(int key, const QString& text);

    // The machine, for a look at its process.
    const boot::BootMachine& machine() const { return m_machine; }
    // The kit's boot loader file the preview boots with; empty when isolinux
    // stands in for it.
    const QString& loader() const { return m_loader; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void refresh();

    QLabel* m_screen = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_timer;
    std::unique_ptr<QTemporaryDir> m_dir;
    boot::BootMachine m_machine;
    QString m_loader;
};

// Opens the boot preview of the kit in dataPath, owned by owner; a failure
// is shown in a message box (caption "提醒！").
void ShowBootPreview(QWidget* owner, const QString& dataPath);

// kestovan-theme --boot-preview [KIT FOLDER]: the boot preview alone, of the
// given kit or the user's kit data folder. Returns the process exit code once
// the window is closed (1 when the preview could not start; the reason is
// shown and written to standard error).
int RunBootPreview(const QString& kitDir);
