/*
 * A blocking client for a Unix domain stream socket. The descriptor is stored only after a
 * successful connect, so a failed attempt leaves the stream closed, and reads and writes on a
 * closed stream fail at once.
 */
#include "core/platform/LocalSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

LocalStream::~LocalStream()
{
    close();
}

bool LocalStream::connectTo(const QString& path)
{
    close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The path must leave room for its final zero byte, which the zeroed address supplies.
    if (size_t(bytes.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

// Appends what one read yields, at most 4096 bytes. False stands for a timeout, an error or the
// peer's end of stream alike; a negative timeout waits without limit.
bool LocalStream::readSome(QByteArray* buffer, int timeoutMs)
{
    if (!isOpen())
        return false;
    for (;;) {
        pollfd p{int(m_handle), POLLIN, 0};
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char buf[4096];
        const ssize_t got = ::read(int(m_handle), buf, sizeof buf);
        if (got <= 0)
            return false;
        buffer->append(buf, got);
        return true;
    }
}

// Returns an empty string on success, otherwise the error text; part of the data may have gone out
// by then.
QString LocalStream::writeAll(const QByteArray& data)
{
    if (!isOpen())
        return QStringLiteral("not connected");
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(int(m_handle), data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        sent += n;
    }
    return {};
}

void LocalStream::close()
{
    if (m_handle != kClosed) {
        ::close(int(m_handle));
        m_handle = kClosed;
    }
}

} // namespace platform
