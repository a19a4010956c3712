#pragma once

#include "service/session_service.h"

#include <QJsonArray>
#include <QString>

class Database;

// Reads a company's change records, for its owner.
class ChangeService {
public:
    explicit ChangeService(Database &database);

    // Newest first, older than the record `before` (empty: the newest), at
    // most `limit` (default and most: maxPage) records.
    QJsonArray page(const SignedIn &user, const QString &before, const QString &limit);

    static constexpr int maxPage = 500;

private:
    Database &m_database;
};
