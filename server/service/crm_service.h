#pragma once

#include "repo/crm_repository.h"
#include "service/json_input.h"
#include "service/list_reply.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

class Database;
class KeptReplies;

// Quotations (a new one gets the next quote number and the stage
// "Quotation Sent") and the sales agents with their commission figures:
// billed revenue = the value of the quotations signed through the agent,
// commission = that revenue × the agent's commission rate.
class CrmService {
public:
    CrmService(Database &database, KeptReplies &kept);

    ListReply quotations(const QString &dataId, bool gzip);
    QJsonArray salespersons(const QString &dataId);
    QJsonObject createQuotation(const QString &dataId, const JsonInput &body);

    // Numbers and stores one quotation (inside the caller's transaction).
    static QString recordQuotation(const QSqlDatabase &db, qint64 companyId, NewQuotation quotation, const QDate &date);

    // Headcount × rate × 208 hours a month × 3 months.
    static double estimatedValue(qint64 headcount, double rate) { return double(headcount) * rate * 208 * 3; }

private:
    Database &m_database;
    KeptReplies &m_kept;
};
