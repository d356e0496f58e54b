/*
 * Carries a byte stream over a Unix domain socket through Winsock. connectTo has to succeed before
 * readSome or writeAll can work, and m_handle holds the socket, or kClosed without one. A failed
 * read or write leaves the stream open until close, the next connectTo or the destructor.
 */
#include "core/platform/LocalSocket.h"

#include <winsock2.h>
#include <afunix.h>
#include <windows.h>

#include <cstring>

namespace platform {

namespace {

bool socketsReady()
{
    // Winsock is started once per process, and a failed start is remembered, not tried again.
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

} // namespace

LocalStream::~LocalStream()
{
    close();
}

bool LocalStream::connectTo(const QString& path)
{
    close();
    if (!socketsReady())
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray bytes = path.toUtf8();
    // Counts UTF-8 bytes, not characters, and keeps one byte for the closing null.
    if (size_t(bytes.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, bytes.constData(), size_t(bytes.size()));
    const SOCKET s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return false;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::closesocket(s);
        return false;
    }
    m_handle = qintptr(s);
    return true;
}

bool LocalStream::readSome(QByteArray* buffer, int timeoutMs)
{
    if (!isOpen())
        return false;
    const SOCKET s = SOCKET(m_handle);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // 1500 ms becomes 1 s and 500000 µs.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::select(0, &readable, nullptr, nullptr, &limit) <= 0)
        return false;
    char buf[4096];
    const int got = ::recv(s, buf, int(sizeof buf), 0);
    // Zero means the other side closed; the caller sees false for that, a timeout and an error
    // alike.
    if (got <= 0)
        return false;
    buffer->append(buf, got);
    return true;
}

QString LocalStream::writeAll(const QByteArray& data)
{
    if (!isOpen())
        return QStringLiteral("not connected");
    qsizetype sent = 0;
    while (sent < data.size()) {
        const int n = ::send(SOCKET(m_handle), data.constData() + sent, int(data.size() - sent), 0);
        if (n <= 0)
            return qt_error_string(WSAGetLastError());
        sent += n;
    }
    return {};
}

void LocalStream::close()
{
    if (m_handle != kClosed) {
        ::closesocket(SOCKET(m_handle));
        m_handle = kClosed;
    }
}

} // namespace platform
