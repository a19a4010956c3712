/*
 * Answers the SQL texts of the gateway by matching them to known statement kinds and calling the
 * services and repositories behind each kind. rows() handles the sign-in first, then authorizes
 * the session for the statement's data id, resolves the company and switches on the kind. Inserts
 * take two calls: authorizedInsert() matches and authorizes, insert() writes. Both paths share
 * parse() and companyOf().
 */
#include "service/gateway_service.h"

#include "gateway/gateway_statement.h"
#include "gateway/sql_tokenizer.h"
#include "repo/company_repository.h"
#include "repo/labour_repository.h"
#include "repo/record_schema.h"
#include "repo/record_table.h"
#include "service/api_error.h"
#include "service/auth_service.h"
#include "service/record_service.h"
#include "service/session_service.h"
#include "storage/database.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

GatewayStatement parse(const QString &text)
{
    // Tokenizing and matching both run inside the wrapper, so a failure of either is turned into a
    // refusal in the same way.
    return refusedAsBadRequest([&] { return GatewayStatement::match(tokenizeSql(text.trimmed())); });
}

// The data id comes out of the statement's table name, so an unknown company is reported as a
// missing table.
Company companyOf(const QSqlDatabase &db, const GatewayStatement &statement)
{
    const auto company = CompanyRepository(db).findByDataId(statement.dataId);
    if (!company)
        throw ApiError(400, QStringLiteral("statement refused: no such table"));
    return *company;
}

} // namespace

GatewayService::GatewayService(Database &database, AuthService &auth, SessionService &sessions, KeptReplies &kept)
    : m_database(database)
    , m_auth(auth)
    , m_sessions(sessions)
    , m_kept(kept)
{
}

ListReply GatewayService::rows(const QString &text, std::optional<std::string_view> authorization, const QString &caller, bool gzip)
{
    const GatewayStatement statement = parse(text);
    if (statement.isInsert())
        throw ApiError(400, QStringLiteral("statement refused: inserts go to getdatasid.php"));
    // Must come before authorize(), since a caller who signs in has no session yet. A mismatch is
    // not an error here but an empty array, as a select without rows would give.
    if (statement.kind == GatewayStatement::Kind::SignIn) {
        const auto user = m_auth.signedInUser(statement.email, statement.password, caller);
        return {QJsonDocument(user ? QJsonArray{*user} : QJsonArray{}).toJson(QJsonDocument::Compact), {}};
    }
    m_sessions.authorize(authorization, statement.dataId);
    QSqlDatabase db = m_database.connection();
    const Company company = companyOf(db, statement);
    const qint64 companyId = company.id;
    switch (statement.kind) {
    case GatewayStatement::Kind::SelectClients:
        return RecordService(m_database, clientSchema(), m_kept).list(company, true, gzip);
    case GatewayStatement::Kind::SelectLabours:
        return RecordService(m_database, labourSchema(), m_kept).list(company, true, gzip);
    case GatewayStatement::Kind::CountClients:
        // The count is returned under the alias the statement chose: 12 clients counted as "n"
        // give [{"n":12}]. Only the two list kinds pass the gzip wish on; the other replies leave
        // the second member empty.
        return {QJsonDocument(QJsonArray{QJsonObject{{statement.countAlias, RecordTable(db, clientSchema()).count(companyId)}}})
                    .toJson(QJsonDocument::Compact), {}};
    case GatewayStatement::Kind::CountLaboursByStatus: {
        QJsonArray result;
        for (const LabourRepository::StatusCount &group : LabourRepository(db).countByStatus(companyId))
            result.append(QJsonObject{{QStringLiteral("status"), group.status}, {statement.countAlias, group.count}});
        return {QJsonDocument(result).toJson(QJsonDocument::Compact), {}};
    }
    // A kind added to the matcher is refused here until it gets a case of its own.
    default:
        throw ApiError(400, QStringLiteral("statement refused"));
    }
}

// Returns the matched statement so that insert() works on exactly what was authorized, without
// parsing the text again.
GatewayStatement GatewayService::authorizedInsert(const QString &text, std::optional<std::string_view> authorization)
{
    GatewayStatement statement = parse(text);
    if (!statement.isInsert())
        throw ApiError(400, QStringLiteral("statement refused: getdatasid.php runs inserts only"));
    m_sessions.authorize(authorization, statement.dataId);
    return statement;
}

// Takes a statement from authorizedInsert(): the session is not checked again here, and each kind
// other than InsertClient selects the labour schema.
qint64 GatewayService::insert(const GatewayStatement &statement)
{
    QSqlDatabase db = m_database.connection();
    const qint64 companyId = companyOf(db, statement).id;
    const RecordSchema &schema = statement.kind == GatewayStatement::Kind::InsertClient ? clientSchema() : labourSchema();
    return RecordService(m_database, schema, m_kept).create(companyId, statement.values);
}
