#pragma once

#include "repo/company_repository.h"
#include "repo/record_schema.h"
#include "service/json_input.h"
#include "service/list_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

class Database;
class KeptReplies;

// The registers the client edits (clients, workers): list, create for id 0,
// update for a known id (of the fields the save sends; a client's balance is
// the server's: taken as a new client's opening balance, never changed by a
// later save). Client codes and workers' badge numbers are unique per
// company: a new record without one gets the next free "CL-nnn" / "LB-nnnn",
// a save that gives one another record holds is refused (409), and a save
// never blanks one. Typed rates and amounts must lie within their field's
// bound (400 naming the field). A worker's status "Deployed" is the server's
// (see WorkerStatus). REST saves and gateway inserts both come through here.
class RecordService {
public:
    RecordService(Database &database, const RecordSchema &schema, KeptReplies &kept);

    // The company's records as JSON array text (oldest first, or newest
    // first), kept between requests while the company's data is unchanged;
    // with gzip, its gzip form too.
    ListReply list(const QString &dataId, bool newestFirst, bool gzip);
    ListReply list(const Company &company, bool newestFirst, bool gzip);
    // Saves the body's record for the company with that data id; gives back
    // {"success": true, "id": …}.
    QJsonObject save(const QString &dataId, const JsonInput &body);
    // A new record from already typed values (missing fields take their defaults).
    qint64 create(qint64 companyId, const QJsonObject &values);

private:
    void requireName(const QJsonObject &record) const;
    bool hasCodes() const;
    // The workers' register: its status follows the deployments (see WorkerStatus).
    bool holdsWorkers() const;
    QString newCode(const QSqlDatabase &db, qint64 companyId) const;
    void requireFreeCode(const QSqlDatabase &db, qint64 companyId, const QString &code, qint64 id) const;

    Database &m_database;
    const RecordSchema &m_schema;
    KeptReplies &m_kept;
};
