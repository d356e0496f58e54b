#include "boot/BootMachine.h"

#include "core/platform/Paths.h"
#include "core/platform/Process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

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
    if (frame.width() < 800 || frame.height() < 600)
        return false;
    const QRgb first = frame.pixel(0, 0);
    for (int y = 0; y < frame.height(); y += 7) {
        const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); x += 7) {
            if (line[x] != first)
                return true;
        }
    }
    return false;
}

} // namespace

BootMachine::BootMachine() = default;

BootMachine::~BootMachine()
{
    stop();
}

platform::Result<void> BootMachine::start(const BootTools& tools, const QString& isoPath)
{
    stop();
    if (tools.qemu.isEmpty())
        return platform::fail(QCoreApplication::translate("BootMachine", "缺少程序：")
                              + tools.missing.join(QStringLiteral("、")));
    m_dir = std::make_unique<QTemporaryDir>(platform::tempFolder() + QStringLiteral("/kestovan-boot-XXXXXX"));
    if (!m_dir->isValid())
        return platform::fail(QCoreApplication::translate("BootMachine", "无法创建临时文件夹：") + m_dir->errorString());
    const QString sock = m_dir->path() + QStringLiteral("/qmp.sock");
    m_process.setProgram(tools.qemu);
    m_process.setArguments({QStringLiteral("-accel"), QStringLiteral("tcg"), QStringLiteral("-m"), QStringLiteral("256"),
                            QStringLiteral("-display"), QStringLiteral("none"), QStringLiteral("-vga"),
                            QStringLiteral("std"), QStringLiteral("-cdrom"), isoPath, QStringLiteral("-boot"),
                            QStringLiteral("d"), QStringLiteral("-net"), QStringLiteral("none"),
                            QStringLiteral("-monitor"), QStringLiteral("none"), QStringLiteral("-serial"),
                            QStringLiteral("none"), QStringLiteral("-parallel"), QStringLiteral("none"),
                            QStringLiteral("-qmp"), QStringLiteral("unix:%1,server,nowait").arg(sock)});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // QEMU ends with the program that started it, even when that one is
    // killed and never gets to stop it.
    platform::EndWithThisProcess(&m_process);
    m_startedAt = nowMs();
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return platform::fail(QCoreApplication::translate("BootMachine", "无法启动 QEMU：") + m_process.errorString());
    m_pid = m_process.processId();

    // The socket appears once QEMU has set the machine up.
    QElapsedTimer t;
    t.start();
    while (!m_socket.connectTo(sock)) {
        if (m_process.state() != QProcess::Running || t.elapsed() > 10000) {
            m_process.waitForFinished(100);
            const QString why = QCoreApplication::translate("BootMachine", "QEMU 未能启动：")
                + QString::fromLocal8Bit(m_process.readAll()).trimmed();
            stop();
            return platform::fail(why);
        }
        QThread::msleep(10);
    }
    QByteArray greeting;
    if (!readLine(&greeting, 5000)) {
        stop();
        return platform::fail(QStringLiteral("QEMU did not answer on its QMP socket"));
    }
    if (const platform::Result<QByteArray> reply = command(R"({"execute":"qmp_capabilities"})"); !reply) {
        stop();
        return platform::fail(reply.error());
    }
    return {};
}

bool BootMachine::running() const
{
    return m_process.state() == QProcess::Running && m_socket.isOpen();
}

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
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0 || !m_socket.readSome(&m_buffer, left))
            return false;
    }
}

platform::Result<QByteArray> BootMachine::command(const QByteArray& json)
{
    if (!m_socket.isOpen())
        return platform::fail(QStringLiteral("QEMU is not running"));
    if (const QString error = m_socket.writeAll(json + '\n'); !error.isEmpty())
        return platform::fail(QStringLiteral("QMP: ") + error);
    // Events may come before the answer; the answer holds "return" or "error".
    for (;;) {
        QByteArray line;
        if (!readLine(&line, 10000))
            return platform::fail(QStringLiteral("QMP: no answer from QEMU"));
        if (line.contains("\"return\""))
            return line;
        if (line.contains("\"error\""))
            return platform::fail(QStringLiteral("QMP: ") + QString::fromUtf8(line));
    }
}

platform::Result<QImage> BootMachine::screen()
{
    const QString file = m_dir->path() + QStringLiteral("/screen.ppm");
    const QByteArray cmd = R"({"execute":"screendump","arguments":{"filename":")" + file.toUtf8() + R"("}})";
    if (const platform::Result<QByteArray> reply = command(cmd); !reply)
        return platform::fail(reply.error());
    QImage img;
    if (!img.load(file, "PPM"))
        return platform::fail(QStringLiteral("QEMU wrote no readable screen dump"));
    return img.convertToFormat(QImage::Format_RGB32);
}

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
    const QByteArray cmd =
        R"({"execute":"send-key","arguments":{"keys":[{"type":"qcode","data":")" + qcode.toLatin1() + R"("}]}})";
    if (const platform::Result<QByteArray> reply = command(cmd); !reply)
        return platform::fail(reply.error());
    return {};
}

void BootMachine::stop()
{
    m_socket.close();
    m_buffer.clear();
    if (m_pid > 0) {
        m_process.kill();
        m_process.waitForFinished(5000);
        m_pid = 0;
    }
    m_dir.reset();
}

} // namespace boot
