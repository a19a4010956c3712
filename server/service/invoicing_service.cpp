#include "service/invoicing_service.h"

#include "repo/change_log.h"
#include "repo/chart_of_accounts.h"
#include "repo/client_repository.h"
#include "repo/invoice_repository.h"
#include "repo/ledger_repository.h"
#include "repo/sequence_repository.h"
#include "repo/timesheet_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/transaction.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

// "INV-YYYY-NNNN" from the company's counter of the year; a counter begun
// after invoices of that year exist continues after their highest number.
QString nextInvoiceNo(const QSqlDatabase &db, qint64 companyId, const QDate &date)
{
    const QString prefix = QStringLiteral("INV-%1-").arg(date.year());
    InvoiceRepository invoices(db);
    const qint64 first = invoices.highestNumber(companyId, prefix) + 1;
    for (;;) {
        const qint64 n = SequenceRepository(db).next(companyId, QStringLiteral("INV") + QString::number(date.year()), first);
        const QString number = prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        if (!invoices.numberTaken(companyId, number))
            return number;
    }
}

} // namespace

InvoicingService::InvoicingService(Database &database)
    : m_database(database)
{
}

int InvoicingService::termDays(const QString &paymentTerms)
{
    static const QRegularExpression days(QStringLiteral("(\\d{1,3})"));
    const QRegularExpressionMatch match = days.match(paymentTerms);
    return match.hasMatch() ? match.captured(1).toInt() : 30;
}

QJsonObject InvoicingService::generate(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    const QDate today = QDate::currentDate();
    const QString upTo = today.toString(Qt::ISODate);

    // The transaction first moves the company's data version on, which locks
    // its row: runs on other connections or servers wait here and then find
    // the entries this one billed.
    Transaction tx(db, m_database.dialect(), company.id);
    TimesheetRepository timesheets(db);
    InvoiceRepository invoices(db);
    LedgerRepository ledger(db);
    ClientRepository clients(db);
    QJsonArray made;
    qint64 billed = 0;
    for (const TimesheetRepository::Unbilled &due : timesheets.unbilledByClient(company.id, upTo)) {
        if (due.billing <= 0)
            continue; // nothing to charge (zero-hour days): left for a later run
        const ClientRepository::Terms client = clients.terms(company.id, due.clientId);
        NewInvoice invoice;
        invoice.clientId = due.clientId;
        invoice.invoiceNo = nextInvoiceNo(db, company.id, today);
        invoice.invoiceDate = upTo;
        invoice.dueDate = today.addDays(termDays(client.paymentTerms)).toString(Qt::ISODate);
        invoice.periodStart = due.from;
        invoice.periodEnd = due.to;
        invoice.subtotal = due.billing;
        invoice.vatRate = vatRate;
        invoice.credit = client.balanceDue < 0 ? -client.balanceDue : 0;
        const double vat = sql::round3(invoice.subtotal * vatRate / 100.0);
        const double total = sql::round3(invoice.subtotal + vat);
        const double covered = std::min(invoice.credit, total);
        invoice.status = covered >= total ? QStringLiteral("Paid") : covered > 0 ? QStringLiteral("Partially Paid") : QStringLiteral("Sent");
        const qint64 id = invoices.insert(company.id, invoice);
        const qint64 marked = timesheets.markBilled(company.id, due.clientId, upTo, id);
        if (marked != due.entries)
            throw ApiError(409, QStringLiteral("timesheet entries changed while invoicing; nothing was billed, try again"));
        refusedAsBadRequest([&] {
            return ledger.post(company.id, upTo, invoice.invoiceNo, QStringLiteral("Manpower supply invoice to ") + client.name,
                               {{QString::fromLatin1(ChartOfAccounts::Receivables), total, 0},
                                {QString::fromLatin1(ChartOfAccounts::Revenue), 0, invoice.subtotal},
                                {QString::fromLatin1(ChartOfAccounts::VatPayable), 0, vat}});
        });
        clients.addToBalanceDue(company.id, due.clientId, total);
        ChangeLog(db).add(company.id, QStringLiteral("generate"), QStringLiteral("invoice"), id,
                          ChangeLog::created(QJsonObject{{QStringLiteral("invoice_no"), invoice.invoiceNo},
                                                         {QStringLiteral("client_id"), due.clientId},
                                                         {QStringLiteral("grand_total"), total},
                                                         {QStringLiteral("entries"), marked}}));
        billed += marked;
        made.append(QJsonObject{{QStringLiteral("invoice_no"), invoice.invoiceNo},
                                {QStringLiteral("client_name"), client.name},
                                {QStringLiteral("subtotal"), invoice.subtotal},
                                {QStringLiteral("vat_amount"), vat},
                                {QStringLiteral("grand_total"), total},
                                {QStringLiteral("balance_amount"), sql::round3(total - covered)},
                                {QStringLiteral("entries"), marked}});
    }
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("invoices"), made}, {QStringLiteral("entries"), billed}};
}
