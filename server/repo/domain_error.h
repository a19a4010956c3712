#pragma once

#include <QString>

#include <stdexcept>

// What was asked breaks a rule of the data itself: a journal entry that does
// not balance, a statement outside the SQL gateway's allow-list. The message
// says which rule, in words the caller may be shown; the service that asked
// answers it as a refused request (see refusedAsBadRequest). Not a failure of
// the database: that is a StorageError.
class DomainError : public std::runtime_error {
public:
    explicit DomainError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
