#include "boot/BootMachine.h"

#include "core/platform/Paths.h"
#include "core/platform/Process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace boot {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A frame of the boot loader's graphics screen, not the BIOS text screen,
// and not the blank screen a program shows right after switching modes.
bool isGraphics(const QImage& frame)
{
    // The standard 720x400 text screen fails on size alone. The loop below reads 32-bit pixels, so
    // the frame has to come from screen(), which converts to RGB32.
    if (frame.width() < 800 || frame.height() < 600)
        return false;
    const QRgb first = frame.pixel(0, 0);
    // Every seventh pixel of every seventh row is compared, 115 by 86 samples at 800x600, so a
    // frame that differs only between the samples counts as blank.
    for (int y = 0; y < frame.height(); y += 7) {
        const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); x += 7) {
            if (line[x] != first)
                return true;
        }
    }
    return false;
}

struct StepObserver {
    std::mutex lock;
    std::function<void(BootMachine::Step)> observer;
};

StepObserver& stepObserver()
{
    static StepObserver o;
    return o;
}

void tell(BootMachine::Step step)
{
    StepObserver& o = stepObserver();
    std::lock_guard lock(o.lock);
    if (o.observer)
        o.observer(step);
}

} // namespace

void BootMachine::setStepObserver(std::function<void(Step)> observer)
{
    StepObserver& o = stepObserver();
    std::lock_guard lock(o.lock);
    o.observer = std::move(observer);
}

BootMachine::BootMachine() = default;

BootMachine::~BootMachine()
{
    stop();
}

QByteArray BootMachine::commandText(const QString& execute, const QJsonObject& arguments, const QJsonValue& id)
{
    QJsonObject message{{QStringLiteral("execute"), execute}};
    if (!arguments.isEmpty())
        message.insert(QStringLiteral("arguments"), arguments);
    if (!id.isNull() && !id.isUndefined())
        message.insert(QStringLiteral("id"), id);
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

platform::Result<void> BootMachine::start(const BootTools& tools, const QString& isoPath)
{
    tell(Step::Start);
    stop();
    if (m_ended)
        return platform::fail(QCoreApplication::translate("BootMachine", "虚拟机已结束"));
    if (tools.qemu.isEmpty())
        return platform::fail(QCoreApplication::translate("BootMachine", "缺少程序：")
                              + tools.missing.join(QStringLiteral("、")));
    m_dir = std::make_unique<QTemporaryDir>(platform::tempFolder() + QStringLiteral("/kestovan-boot-XXXXXX"));
    if (!m_dir->isValid())
        return platform::fail(QCoreApplication::translate("BootMachine", "无法创建临时文件夹：") + m_dir->errorString());
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(tools.qemu);
    // QMP talks on QEMU's standard input and output; its messages go to
    // standard error.
    m_process->setArguments({QStringLiteral("-accel"), QStringLiteral("tcg"), QStringLiteral("-m"), QStringLiteral("256"),
                             QStringLiteral("-display"), QStringLiteral("none"), QStringLiteral("-vga"),
                             QStringLiteral("std"), QStringLiteral("-cdrom"), platform::pathForProgram(isoPath),
                             QStringLiteral("-boot"), QStringLiteral("d"), QStringLiteral("-net"), QStringLiteral("none"),
                             QStringLiteral("-monitor"), QStringLiteral("none"), QStringLiteral("-serial"),
                             QStringLiteral("none"), QStringLiteral("-parallel"), QStringLiteral("none"),
                             QStringLiteral("-qmp"), QStringLiteral("stdio")});
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // QEMU ends with the program that started it, even when that one is
    // killed and never gets to stop it; on Windows it gets no console window.
    platform::endWithThisProcess(m_process.get());
    m_startedAt = nowMs();
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted(10000)) {
        const QString why = QCoreApplication::translate("BootMachine", "无法启动 QEMU：") + m_process->errorString();
        stop();
        return platform::fail(why);
    }
    m_pid = m_process->processId();
    // Held while QProcess has not reaped it, so the id still names QEMU. An
    // end() that came while QEMU was starting finds the handle held, or is
    // seen here.
    m_handle.hold(m_pid);
    if (m_ended) {
        stop();
        return platform::fail(QCoreApplication::translate("BootMachine", "虚拟机已结束"));
    }

    // QEMU greets once it has set the machine up.
    QByteArray greeting;
    if (!readLine(&greeting, 30000) || !greeting.contains("\"QMP\"")) {
        m_process->waitForFinished(200);
        const QString why = QCoreApplication::translate("BootMachine", "QEMU 未能启动：") + qemuErrors();
        stop();
        return platform::fail(why);
    }
    if (const platform::Result<QJsonObject> reply = command(QStringLiteral("qmp_capabilities")); !reply) {
        stop();
        return platform::fail(reply.error());
    }
    return {};
}

QString BootMachine::qemuErrors()
{
    return m_process ? QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed() : QString();
}

bool BootMachine::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Hands out one line without its newline and keeps the rest in m_buffer, since one read may bring
// several lines or half of one. Lines already buffered are returned even after the process has
// ended.
bool BootMachine::readLine(QByteArray* line, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl >= 0) {
            *line = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            return true;
        }
        if (!m_process)
            return false;
        m_buffer += m_process->readAllStandardOutput();
        if (m_buffer.contains('\n'))
            continue;
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0 || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForReadyRead(left);
    }
}

platform::Result<QJsonObject> BootMachine::command(const QString& execute, const QJsonObject& arguments,
                                                   int timeoutMs)
{
    tell(Step::Command);
    // Every failure names the command, whichever moment QEMU ended at.
    if (!running())
        return platform::fail(QStringLiteral("QMP: QEMU is not running to answer %1").arg(execute));
    const qint64 id = ++m_lastId;
    const QByteArray text = commandText(execute, arguments, id);
    // The command is written out now: no event loop runs here to flush it.
    if (m_process->write(text) != text.size() || (m_process->bytesToWrite() > 0 && !m_process->waitForBytesWritten(10000)))
        return platform::fail(QStringLiteral("QMP: cannot send %1 to QEMU: ").arg(execute) + m_process->errorString());
    // Events may come before the answer, and so may the late answer of a
    // command that gave up waiting; the answer holds "return" or "error" and
    // this command's id.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QByteArray line;
        if (!readLine(&line, std::max(0, timeoutMs - int(waited.elapsed()))))
            return platform::fail(QStringLiteral("QMP: no answer from QEMU to %1 ").arg(execute) + qemuErrors());
        QJsonParseError parsed{};
        const QJsonObject answer = QJsonDocument::fromJson(line, &parsed).object();
        if (parsed.error != QJsonParseError::NoError)
            continue;
        if (!answer.contains(QStringLiteral("return")) && !answer.contains(QStringLiteral("error")))
            continue; // an event
        // QEMU answers a line it cannot read without an id.
        if (answer.contains(QStringLiteral("id")) && answer.value(QStringLiteral("id")).toInteger(-1) != id)
            continue;
        if (answer.contains(QStringLiteral("return")))
            return answer.value(QStringLiteral("return")).toObject();
        if (answer.contains(QStringLiteral("error")))
            return platform::fail(QStringLiteral("QMP: ") + QString::fromUtf8(line));
    }
}

platform::Result<QImage> BootMachine::screen()
{
    tell(Step::ScreenDump);
    if (!m_dir)
        return platform::fail(QStringLiteral("QEMU is not running"));
    const QString file = m_dir->path() + QStringLiteral("/screen.ppm");
    QFile::remove(file);
    // The folder exists, so it has a short form; the file does not yet.
    const QString fileForQemu = platform::pathForProgram(QDir::toNativeSeparators(m_dir->path()))
        + QDir::toNativeSeparators(QStringLiteral("/screen.ppm"));
    if (const platform::Result<QJsonObject> reply =
            command(QStringLiteral("screendump"), QJsonObject{{QStringLiteral("filename"), fileForQemu}});
        !reply)
        return platform::fail(reply.error());
    QImage img;
    if (!img.load(file, "PPM"))
        return platform::fail(QStringLiteral("QEMU wrote no readable screen dump"));
    return img.convertToFormat(QImage::Format_RGB32);
}

// With stableMs at 400, a screen first seen at 5000 ms and unchanged since is returned by the
// first poll from 5400 ms on, with firstShownMs 5000. The timeout is tested after a poll, so at
// least one dump is tried. On a timeout the frame is the last one read.
BootMachine::Wait BootMachine::waitForScreen(int timeoutMs, const std::function<bool(const QImage&)>& accept,
                                             int stableMs)
{
    Wait w;
    QImage last;
    qint64 sameSince = 0;
    bool judged = false; // accept has seen the current frame
    bool taken = false;
    for (;;) {
        platform::Result<QImage> shot = screen();
        if (!shot) {
            w.error = shot.error();
            break;
        }
        const QImage frame = std::move(*shot);
        ++w.polls;
        const qint64 now = nowMs();
        w.elapsedMs = now - m_startedAt;
        // A changed frame restarts the clock and has to be judged anew; the first one differs from
        // the null image in last.
        if (frame != last) {
            sameSince = now;
            judged = false;
        }
        if (isGraphics(frame)) {
            if (!judged) {
                taken = !accept || accept(frame);
                judged = true;
            }
            if (taken && now - sameSince >= stableMs) {
                w.stable = true;
                // Without accept, matched stays false even though the screen settled.
                w.matched = bool(accept);
                w.frame = frame;
                w.firstShownMs = sameSince - m_startedAt;
                break;
            }
        }
        last = frame;
        w.frame = frame;
        if (w.elapsedMs >= timeoutMs)
            break;
        QThread::msleep(40);
    }
    return w;
}

platform::Result<void> BootMachine::sendKey(const QString& qcode)
{
    const QJsonObject key{{QStringLiteral("type"), QStringLiteral("qcode")}, {QStringLiteral("data"), qcode}};
    if (const platform::Result<QJsonObject> reply =
            command(QStringLiteral("send-key"), QJsonObject{{QStringLiteral("keys"), QJsonArray{key}}});
        !reply)
        return platform::fail(reply.error());
    return {};
}

void BootMachine::end()
{
    // Seen by a start() that has not yet held QEMU; one that has is reached
    // through the handle.
    m_ended = true;
    m_handle.kill();
}

void BootMachine::stop()
{
    m_buffer.clear();
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
    m_handle.release();
    m_pid = 0;
    m_dir.reset();
}

} // namespace boot
