#pragma once

#include "repo/domain_error.h"

#include <QString>

#include <stdexcept>
#include <utility>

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

// Runs a step of a repository or of the SQL gateway: a DomainError it throws
// (a rule of the data broken by what the request sent) is answered 400 with
// its message.
template <typename Step>
decltype(auto) refusedAsBadRequest(Step &&step)
{
    try {
        return std::forward<Step>(step)();
    } catch (const DomainError &e) {
        throw ApiError(400, e.message());
    }
}
