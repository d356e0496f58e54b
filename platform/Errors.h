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
