#pragma once
#include <QString>

#include <stdexcept>

// An error that ends the event handler that raised it; the window shows its
// message and stays open. Steps already done stay done.
class AppError final : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Stops the handler because a file could not be written: "Unable to write to
// <file>", or, when the writer said why, its own text (which names the file
// and the reason, such as a full disk).
[[noreturn]] inline void ThrowUnableToWrite(const QString& file, const QString& writerError = QString())
{
    if (!writerError.isEmpty())
        throw AppError(writerError);
    throw AppError(QStringLiteral("Unable to write to %1").arg(file));
}
