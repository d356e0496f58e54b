#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// A client of a local stream socket named by a path (AF_UNIX), such as the
// control socket of a virtual machine the program started: Linux sockets, or
// Windows sockets (Windows 10 and later).
class LocalStream final {
public:
    LocalStream() = default;
    ~LocalStream();
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;

    // Connects to the socket at path; false when nothing listens there (yet).
    bool connectTo(const QString& path);
    bool isOpen() const { return m_handle != kClosed; }

    // Waits at most timeoutMs for data and appends what arrived to *buffer.
    // False on time-out, end of stream or error.
    bool readSome(QByteArray* buffer, int timeoutMs);

    // Sends every byte. Empty on success, else the system's reason.
    QString writeAll(const QByteArray& data);

    void close();

private:
    static constexpr qintptr kClosed = -1;
    qintptr m_handle = kClosed;
};

} // namespace platform
