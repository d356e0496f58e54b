#pragma once
#include "boot/BootDisc.h"
#include "core/platform/ProcessHandle.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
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
// works on Linux and on Windows. The machine holds QEMU by a process handle
// (platform::ProcessHandle), never by its id alone, so ending it can never
// reach another program that has that id since.
//
// start(), screen(), waitForScreen(), sendKey(), command() and stop() block
// until QEMU answers and belong to one thread, the one that starts the
// machine (the boot preview runs it on a thread of its own); pid(), end()
// and ended() may be called from any thread.
class BootMachine final {
public:
    BootMachine();
    ~BootMachine();
    BootMachine(const BootMachine&) = delete;
    BootMachine& operator=(const BootMachine&) = delete;

    // Starts QEMU on the disc image and waits until QMP answers. A failure
    // (QEMU's own text included) when it does not come up, or when the
    // machine has been ended.
    platform::Result<void> start(const BootTools& tools, const QString& isoPath);
    bool running() const;
    // QEMU's process id while it runs, else 0; safe to read from any thread.
    // For showing only: the machine is ended by end() or stop().
    qint64 pid() const { return m_pid.load(); }

    // Ends the machine from any thread: QEMU is killed at once through its
    // handle, so a call waiting for it on the machine's thread returns, and
    // a start under way or to come does not bring it up again. The machine's
    // thread still calls stop() (or destroys it) to reap QEMU and remove its
    // files.
    void end();
    bool ended() const { return m_ended.load(); }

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

    // Kills QEMU, reaps it and removes the machine's files.
    void stop();

    // How long a QMP command waits for its answer by default.
    static constexpr int kAnswerMs = 10000;
    // Sends one QMP command and waits up to timeoutMs for its answer; the
    // result is the answer's "return" value (an object, or empty). Every
    // command carries an id of its own and only the answer with that id
    // answers it: an answer that comes after its command gave up is passed
    // over.
    platform::Result<QJsonObject> command(const QString& execute, const QJsonObject& arguments = {},
                                          int timeoutMs = kAnswerMs);

    // One QMP command as QEMU reads it: a JSON object with "execute", when
    // given "arguments", and when not null the "id" QEMU repeats in its
    // answer, on one line.
    static QByteArray commandText(const QString& execute, const QJsonObject& arguments = {},
                                  const QJsonValue& id = {});

    // What a machine is doing, told as it begins on the thread that does it:
    // starting QEMU, one QMP command, a screen dump.
    enum class Step { Start, Command, ScreenDump };
    // Sets (or with an empty function clears) the one observer of every
    // machine's steps in this process; it is called on the machine's thread
    // and must return quickly.
    static void setStepObserver(std::function<void(Step)> observer);

private:
    bool readLine(QByteArray* line, int timeoutMs);
    QString qemuErrors();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    platform::ProcessHandle m_handle;
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_ended{false};
    QByteArray m_buffer;
    qint64 m_startedAt = 0;
    qint64 m_lastId = 0;
};

} // namespace boot
