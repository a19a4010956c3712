#include "service/operations_service.h"

#include "repo/invoice_repository.h"
#include "repo/timesheet_repository.h"
#include "service/company_lookup.h"
#include "service/kept_replies.h"
#include "storage/database.h"

OperationsService::OperationsService(Database &database, KeptReplies &kept)
    : m_database(database)
    , m_kept(kept)
{
}

ListReply OperationsService::invoices(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    return m_kept.reply(company, QStringLiteral("invoices"), gzip, [&] { return InvoiceRepository(db).list(company.id); });
}

ListReply OperationsService::timesheets(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    return m_kept.reply(company, QStringLiteral("timesheets"), gzip, [&] { return TimesheetRepository(db).list(company.id); });
}
