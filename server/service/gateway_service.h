#pragma once

#include <QJsonArray>
#include <QString>

class AuthService;
class Database;

// The SQL gateway: an allow-list, not an SQL runner. A statement is tokenized,
// matched against the accepted shapes, its company resolved, and the matching
// prepared statement run with the literal values bound. Everything else is an
// ApiError 400 before anything runs.
class GatewayService {
public:
    GatewayService(Database &database, AuthService &auth);

    // getdata.php: the selects and the sign-in statement; JSON array text of
    // row objects.
    QByteArray rows(const QString &statement);
    // getdatasid.php: the inserts; the new row's id.
    qint64 insert(const QString &statement);

private:
    Database &m_database;
    AuthService &m_auth;
};
