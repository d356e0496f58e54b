#pragma once
#include "boot/BootDisc.h"
#include "core/platform/LocalSocket.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace boot {

// One headless QEMU booting a disc image, driven through its QMP socket:
// screen dumps and keys. The machine is killed by its process id when it is
// stopped or destroyed.
class BootMachine final {
public:
    BootMachine();
    ~BootMachine();
    BootMachine(const BootMachine&) = delete;
    BootMachine& operator=(const BootMachine&) = delete;

    // Starts QEMU on the disc image and connects to its QMP socket. A failure
    // (QEMU's own text included) when it does not come up.
    platform::Result<void> start(const BootTools& tools, const QString& isoPath);
    bool running() const;
    qint64 pid() const { return m_pid; }

    // The screen as it is now.
    platform::Result<QImage> screen();

    struct Wait {
        QImage frame;      // the last frame read
        bool stable = false;  // a graphics screen stayed the same
        bool matched = false; // accept() took the frame
        qint64 elapsedMs = 0; // since start()
        qint64 firstShownMs = 0; // since start(): when the settled screen was first seen
        int polls = 0;
        QString error;
    };
    // Reads the screen over and over until a graphics screen has stayed the
    // same for stableMs and accept (when given) takes it, or until timeoutMs
    // have passed since start(). accept tells a finished screen from one the
    // boot screen program is still drawing on (a slow picture decode can
    // hold a half-drawn screen still for a while).
    Wait waitForScreen(int timeoutMs, const std::function<bool(const QImage&)>& accept = {}, int stableMs = 400);

    // Presses and releases a key, named as QMP's key codes ("down", "ret", "a").
    platform::Result<void> sendKey(const QString& qcode);

    // Kills QEMU by its process id and reaps it.
    void stop();

private:
    // Sends one QMP command; the result is the answer's line.
    platform::Result<QByteArray> command(const QByteArray& json);
    bool readLine(QByteArray* line, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
    platform::LocalStream m_socket;
    QByteArray m_buffer;
    qint64 m_startedAt = 0;
};

} // namespace boot
