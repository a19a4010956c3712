#pragma once

#include "gateway/gateway_statement.h"

#include <QJsonArray>
#include <QString>

#include <optional>
#include <string_view>

class AuthService;
class Database;
class SessionService;

// The SQL gateway: an allow-list, not an SQL runner. A statement is tokenized,
// matched against the accepted shapes, its company resolved, and the matching
// prepared statement run with the literal values bound. Everything else is an
// ApiError 400 before anything runs. Every statement but the sign-in needs the
// request's session to belong to the company its table names (ApiError 401).
class GatewayService {
public:
    GatewayService(Database &database, AuthService &auth, SessionService &sessions);

    // getdata.php: the selects and the sign-in statement; JSON array text of
    // row objects. authorization: the request's Authorization header; caller:
    // the address it came from (sign-in failures are slowed down per caller).
    QByteArray rows(const QString &statement, std::optional<std::string_view> authorization, const QString &caller);
    // getdatasid.php, in two steps: the insert statement, once matched and its
    // company found to be the session's (the data id says whose save it is),
    // then the insert itself; the new row's id.
    GatewayStatement authorizedInsert(const QString &statement, std::optional<std::string_view> authorization);
    qint64 insert(const GatewayStatement &statement);

private:
    Database &m_database;
    AuthService &m_auth;
    SessionService &m_sessions;
};
