#pragma once

#include <QString>

#include <stdexcept>

// A request the server refuses: the status to answer and the message that the
// {"error": …} reply carries. Thrown by services, turned into the reply by the
// routes in one place.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_status(status)
        , m_message(message)
    {
    }
    int status() const { return m_status; }
    const QString &message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};
