#include "repo/cash_book_repository.h"

#include "storage/sql.h"

CashBookRepository::CashBookRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray CashBookRepository::receipts(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT id, receipt_no, receipt_date, client_id, client_name, amount, payment_method, reference_no, notes "
        "FROM receipts WHERE company_id = ? ORDER BY receipt_date DESC, id DESC"),
        {companyId});
}

QByteArray CashBookRepository::expenses(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT id, voucher_no, expense_date, category, description, amount, payment_method, reference_no "
        "FROM expenses WHERE company_id = ? ORDER BY expense_date DESC, id DESC"),
        {companyId});
}

qint64 CashBookRepository::addReceipt(qint64 companyId, const NewReceipt &r) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO receipts (company_id, receipt_no, receipt_date, client_id, client_name, amount, payment_method, "
        "reference_no, notes, entry_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, r.receiptNo, r.receiptDate, r.clientId, r.clientName, sql::round3(r.amount), r.paymentMethod,
         r.referenceNo, r.notes, r.entryId});
}

qint64 CashBookRepository::addExpense(qint64 companyId, const NewExpense &e) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO expenses (company_id, voucher_no, expense_date, category, description, amount, payment_method, "
        "reference_no, entry_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, e.voucherNo, e.expenseDate, e.category, e.description, sql::round3(e.amount), e.paymentMethod,
         e.referenceNo, e.entryId});
}
