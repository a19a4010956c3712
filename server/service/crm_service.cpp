/*
 * Reads quotations and agents for the company a data id names, and creates quotations. Creation
 * reads and checks the body first, then opens a transaction in which recordQuotation draws the
 * number and stores the row, and the change record follows. recordQuotation opens no transaction
 * itself, so other callers can make it part of a larger save.
 */
#include "service/crm_service.h"

#include "repo/change_log.h"
#include "repo/field_bounds.h"

#include "repo/sequence_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "service/kept_replies.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/transaction.h"

CrmService::CrmService(Database &database, KeptReplies &kept)
    : m_database(database)
    , m_kept(kept)
{
}

ListReply CrmService::quotations(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    // The query is handed over as a callable: the quotations are read only if KeptReplies calls
    // it.
    return m_kept.reply(company, QStringLiteral("quotations"), gzip, [&] { return CrmRepository(db).quotations(company.id); });
}

QJsonArray CrmService::salespersons(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    return CrmRepository(db).agents(requireCompany(db, dataId).id);
}

// The quotation is taken by value, so the number is set on a copy; the caller learns it from the
// return value.
QString CrmService::recordQuotation(const QSqlDatabase &db, qint64 companyId, NewQuotation quotation, const QDate &date)
{
    // The sequence name contains the year, so each company counts separately for each year. In
    // 2025 the value 7 becomes "QT-2025-0007"; the padding is a minimum width, so 12345 keeps all
    // five digits.
    const qint64 n = SequenceRepository(db).next(companyId, QStringLiteral("QT") + QString::number(date.year()));
    quotation.quoteNo = QStringLiteral("QT-%1-%2").arg(date.year()).arg(n, 4, 10, QLatin1Char('0'));
    CrmRepository(db).addQuotation(companyId, quotation);
    return quotation.quoteNo;
}

QJsonObject CrmService::createQuotation(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    NewQuotation quotation;
    quotation.clientName = body.requiredText(QStringLiteral("client_name"));
    quotation.contactPerson = body.text(QStringLiteral("contact_person")).trimmed();
    quotation.mobile = body.text(QStringLiteral("mobile")).trimmed();
    quotation.tradeRequested = body.text(QStringLiteral("trade_requested")).trimmed();
    quotation.headcount = body.limitedInteger(QStringLiteral("headcount_requested"), QStringLiteral("Headcount Needed"),
                                              10, 1, kMaxHeadcount);
    quotation.offeredHourlyRate = body.limited(QStringLiteral("offered_hourly_rate"),
                                               QStringLiteral("Offered Billing Rate"), 3.5, kMaxHourlyRate);
    // The computed value depends on headcount and rate, so both are read before it: 10 workers at
    // 3.5 give 10 × 3.5 × 208 × 3 = 21840.
    quotation.estimatedContractValue = body.amount(QStringLiteral("estimated_contract_value"),
                                                   estimatedValue(quotation.headcount, quotation.offeredHourlyRate));
    quotation.salespersonName = body.text(QStringLiteral("salesperson_name")).trimmed();

    Transaction tx(db, m_database.dialect(), company.id);
    const QString number = recordQuotation(db, company.id, quotation, QDate::currentDate());
    // recordQuotation returns the quote number, not a row id, so the record carries id 0 and
    // identifies the quotation by its "quote_no".
    ChangeLog(db).add(company.id, QStringLiteral("create"), QStringLiteral("quotation"), 0,
                      ChangeLog::created(QJsonObject{{QStringLiteral("quote_no"), number},
                                                     {QStringLiteral("client_name"), quotation.clientName},
                                                     {QStringLiteral("headcount_requested"), quotation.headcount},
                                                     {QStringLiteral("offered_hourly_rate"), quotation.offeredHourlyRate},
                                                     {QStringLiteral("stage"), quotation.stage}}));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("quote_no"), number},
                       {QStringLiteral("stage"), quotation.stage}};
}
