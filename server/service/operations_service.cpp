#include "service/operations_service.h"

#include "repo/invoice_repository.h"
#include "repo/timesheet_repository.h"
#include "service/company_lookup.h"
#include "storage/database.h"

OperationsService::OperationsService(Database &database)
    : m_database(database)
{
}

QJsonArray OperationsService::invoices(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    return InvoiceRepository(db).list(requireCompany(db, dataId).id);
}

QJsonArray OperationsService::timesheets(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    return TimesheetRepository(db).list(requireCompany(db, dataId).id);
}
