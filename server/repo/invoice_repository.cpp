#include "repo/invoice_repository.h"

#include "storage/sql.h"

#include <QList>

#include <algorithm>

InvoiceRepository::InvoiceRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray InvoiceRepository::list(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT i.id, i.invoice_no, i.client_id, c.company_name AS client_name, i.invoice_date, i.due_date, "
        "i.period_start, i.period_end, i.subtotal, i.vat_rate, i.vat_amount, i.grand_total, i.balance_amount, i.status "
        "FROM invoices i JOIN clients c ON c.id = i.client_id WHERE i.company_id = ? "
        "ORDER BY i.invoice_date DESC, i.id DESC"),
        {companyId});
}

qint64 InvoiceRepository::insert(qint64 companyId, const NewInvoice &inv) const
{
    const double subtotal = sql::round3(inv.subtotal);
    const double vat = sql::round3(subtotal * inv.vatRate / 100.0);
    const double total = sql::round3(subtotal + vat);
    const double balance = sql::round3(total - std::clamp(inv.credit, 0.0, total));
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO invoices (company_id, client_id, invoice_no, invoice_date, due_date, period_start, period_end, "
        "subtotal, vat_rate, vat_amount, grand_total, balance_amount, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, inv.clientId, inv.invoiceNo, inv.invoiceDate, inv.dueDate, inv.periodStart, inv.periodEnd,
         subtotal, inv.vatRate, vat, total, balance, inv.status});
}

double InvoiceRepository::outstanding(qint64 companyId) const
{
    return sql::round3(sql::scalarDouble(m_db, QStringLiteral("SELECT SUM(balance_amount) FROM invoices WHERE company_id = ?"), {companyId}));
}

qint64 InvoiceRepository::highestNumber(qint64 companyId, const QString &prefix) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT invoice_no FROM invoices WHERE company_id = ? AND invoice_no LIKE ?"),
                                 {companyId, prefix + QLatin1Char('%')});
    qint64 highest = 0;
    while (query.next()) {
        bool ok = false;
        const qint64 n = query.value(0).toString().mid(prefix.size()).toLongLong(&ok);
        if (ok)
            highest = std::max(highest, n);
    }
    return highest;
}

bool InvoiceRepository::numberTaken(qint64 companyId, const QString &invoiceNo) const
{
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM invoices WHERE company_id = ? AND invoice_no = ?"),
                          {companyId, invoiceNo}) > 0;
}

double InvoiceRepository::applyPayment(qint64 companyId, qint64 clientId, double amount) const
{
    struct Open { qint64 id; double balance; };
    QList<Open> open;
    {
        sql::Query query = sql::exec(m_db, QStringLiteral(
            "SELECT id, balance_amount FROM invoices WHERE company_id = ? AND client_id = ? AND balance_amount > 0 "
            "ORDER BY invoice_date, id"),
            {companyId, clientId});
        while (query.next())
            open.append({query.value(0).toLongLong(), query.value(1).toDouble()});
    }
    double left = sql::round3(amount);
    for (const Open &invoice : open) {
        if (left <= 0)
            break;
        const double taken = std::min(left, invoice.balance);
        const double balance = sql::round3(invoice.balance - taken);
        sql::exec(m_db, QStringLiteral("UPDATE invoices SET balance_amount = ?, status = ? WHERE id = ?"),
                  {balance, balance <= 0 ? QStringLiteral("Paid") : QStringLiteral("Partially Paid"), invoice.id});
        left = sql::round3(left - taken);
    }
    return left;
}
