#pragma once
#include "boot/BootDisc.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace boot {

// One headless QEMU booting a disc image, driven through QMP on its standard
// input and output: screen dumps and keys. No socket and no port, so two
// machines (or another program) can never meet on one, and the same pipe
// works on Linux and on Windows. The machine is killed by its process id
// when it is stopped or destroyed.
//
// Every call but pid() blocks until QEMU answers; the object belongs to the
// thread that made it (the boot preview runs it on a thread of its own).
class BootMachine final {
public:
    BootMachine();
    ~BootMachine();
    BootMachine(const BootMachine&) = delete;
    BootMachine& operator=(const BootMachine&) = delete;

    // Starts QEMU on the disc image and waits until QMP answers; launched
    // (when given) gets QEMU's process id as soon as it runs. A failure
    // (QEMU's own text included) when it does not come up.
    platform::Result<void> start(const BootTools& tools, const QString& isoPath,
                                 const std::function<void(qint64)>& launched = {});
    bool running() const;
    // QEMU's process id while it runs, else 0; safe to read from any thread.
    qint64 pid() const { return m_pid.load(); }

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

    // One QMP command as QEMU reads it: a JSON object with "execute" and,
    // when given, "arguments", on one line.
    static QByteArray CommandText(const QString& execute, const QJsonObject& arguments = {});

private:
    // Sends one QMP command; the result is the answer's "return" value (an
    // object, or empty).
    platform::Result<QJsonObject> command(const QString& execute, const QJsonObject& arguments = {});
    bool readLine(QByteArray* line, int timeoutMs);
    QString qemuErrors();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    std::atomic<qint64> m_pid{0};
    QByteArray m_buffer;
    qint64 m_startedAt = 0;
};

} // namespace boot
