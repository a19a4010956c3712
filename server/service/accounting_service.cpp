/*
 * Keeps a company's books: it numbers and posts receipts and expenses, and reads lists and totals
 * back. Each public call first resolves the data id to a company. The two post methods check the
 * request, open a transaction, hand over to recordReceipt() or recordExpense(), add a change log
 * entry and commit, so the number, journal entry, cash book row and log stand or fall together.
 * The record steps open no transaction themselves and rely on the caller's.
 */
#include "service/accounting_service.h"

#include "repo/change_log.h"
#include "repo/field_bounds.h"

#include "repo/chart_of_accounts.h"
#include "repo/client_repository.h"
#include "repo/invoice_repository.h"
#include "repo/ledger_repository.h"
#include "repo/sequence_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "service/kept_replies.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/transaction.h"

#include <optional>

namespace {

QString numbered(const QSqlDatabase &db, qint64 companyId, const QString &prefix, const QDate &date)
{
    // Prefix and year together name the counter, so receipts and vouchers count separately and
    // move to a new counter each year. Number 7 for RCT in 2025 gives "RCT-2025-0007"; 12345 is
    // wider than the padding and is written in full.
    const qint64 n = SequenceRepository(db).next(companyId, prefix + QString::number(date.year()));
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(date.year()).arg(n, 4, 10, QLatin1Char('0'));
}

double balanceOf(const QJsonArray &accounts, const char *code)
{
    // An account missing from the list counts as a balance of 0, so the summary still answers for
    // a company that lacks one.
    for (const QJsonValue &account : accounts)
        if (account.toObject().value(QStringLiteral("code")).toString() == QLatin1String(code))
            return account.toObject().value(QStringLiteral("current_balance")).toDouble();
    return 0;
}

} // namespace

AccountingService::AccountingService(Database &database, KeptReplies &kept)
    : m_database(database)
    , m_kept(kept)
{
}

// Sorts the ledger balances by account type. With income of 1000, direct cost of 600 and other
// expenses of 150, net profit is 250. Accounts of other types do not enter the profit; three of
// them are picked out by code instead.
QJsonObject AccountingService::summary(const QString &dataId)
{
    // The local variable hides the method of the same name, so this-> is needed to call it.
    const QJsonArray accounts = this->accounts(dataId);
    double revenue = 0, wages = 0, operating = 0;
    for (const QJsonValue &value : accounts) {
        const QJsonObject account = value.toObject();
        const QString type = account.value(QStringLiteral("type")).toString();
        const double balance = account.value(QStringLiteral("current_balance")).toDouble();
        if (type == QLatin1String("Income"))
            revenue += balance;
        else if (type == QLatin1String("Expense") && account.value(QStringLiteral("subtype")).toString() == QLatin1String("Direct Cost"))
            wages += balance;
        else if (type == QLatin1String("Expense"))
            operating += balance;
    }
    return QJsonObject{
        {QStringLiteral("totalRevenue"), sql::round3(revenue)},
        {QStringLiteral("directWages"), sql::round3(wages)},
        {QStringLiteral("operatingExpenses"), sql::round3(operating)},
        {QStringLiteral("netProfit"), sql::round3(revenue - wages - operating)},
        {QStringLiteral("bankBalance"), balanceOf(accounts, ChartOfAccounts::Bank)},
        {QStringLiteral("accountsReceivable"), balanceOf(accounts, ChartOfAccounts::Receivables)},
        {QStringLiteral("vatPayable"), balanceOf(accounts, ChartOfAccounts::VatPayable)},
    };
}

QJsonArray AccountingService::accounts(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    return LedgerRepository(db).accounts(requireCompany(db, dataId).id);
}

ListReply AccountingService::ledger(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    // The query is passed as a callback, so KeptReplies decides whether it has to run. The
    // callback holds references to db and company, which are locals, so it must not be kept after
    // this call. The name "ledger" tells this list from the other two and must stay distinct.
    return m_kept.reply(company, QStringLiteral("ledger"), gzip, [&] { return LedgerRepository(db).journal(company.id); });
}

ListReply AccountingService::receipts(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    return m_kept.reply(company, QStringLiteral("receipts"), gzip, [&] { return CashBookRepository(db).receipts(company.id); });
}

ListReply AccountingService::expenses(const QString &dataId, bool gzip)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    return m_kept.reply(company, QStringLiteral("expenses"), gzip, [&] { return CashBookRepository(db).expenses(company.id); });
}

QString AccountingService::recordReceipt(const QSqlDatabase &db, qint64 companyId, NewReceipt receipt, const QDate &date)
{
    // The receipt is taken by value and completed here, so the caller's copy gets neither number
    // nor date; the number comes back as the result. The order matters: the journal entry carries
    // the receipt number, and the cash book row needs the id of the journal entry.
    receipt.receiptDate = date.toString(Qt::ISODate);
    receipt.receiptNo = numbered(db, companyId, QStringLiteral("RCT"), date);
    // Each line is account, debit, credit. A receipt of 250 debits the bank with 250 and credits
    // receivables with 250, so both sides stay equal. A data rule broken in the posting is
    // answered as a 400.
    receipt.entryId = refusedAsBadRequest([&] {
        return LedgerRepository(db).post(companyId, receipt.receiptDate, receipt.receiptNo,
                                         QStringLiteral("Payment received from ") + receipt.clientName,
                                         {{QString::fromLatin1(ChartOfAccounts::Bank), receipt.amount, 0},
                                          {QString::fromLatin1(ChartOfAccounts::Receivables), 0, receipt.amount}});
    });
    CashBookRepository(db).addReceipt(companyId, receipt);
    // Invoices and the client's balance are separate records of the same debt, so both have to
    // move with each receipt. The balance drops by the whole amount, however applyPayment()
    // spreads it over invoices.
    InvoiceRepository(db).applyPayment(companyId, receipt.clientId, receipt.amount);
    ClientRepository(db).subtractFromBalanceDue(companyId, receipt.clientId, sql::round3(receipt.amount));
    return receipt.receiptNo;
}

QString AccountingService::recordExpense(const QSqlDatabase &db, qint64 companyId, NewExpense expense, const QDate &date)
{
    // An unknown category gives an empty account code. postExpense() refuses that beforehand; any
    // other caller has to pass a known category itself.
    const QString account = ChartOfAccounts::expenseAccountFor(expense.category);
    expense.expenseDate = date.toString(Qt::ISODate);
    expense.voucherNo = numbered(db, companyId, QStringLiteral("PV"), date);
    // The mirror image of a receipt: an expense of 80 debits the category's account with 80 and
    // credits the bank with 80. No client or invoice is touched.
    expense.entryId = refusedAsBadRequest([&] {
        return LedgerRepository(db).post(companyId, expense.expenseDate, expense.voucherNo,
                                         expense.category + QStringLiteral(": ") + expense.description,
                                         {{account, expense.amount, 0},
                                          {QString::fromLatin1(ChartOfAccounts::Bank), 0, expense.amount}});
    });
    CashBookRepository(db).addExpense(companyId, expense);
    return expense.voucherNo;
}

QJsonObject AccountingService::postReceipt(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    body.integer(QStringLiteral("client_id"), 0); // sent by the client, but the name decides
    NewReceipt receipt;
    receipt.clientName = body.requiredText(QStringLiteral("client_name"));
    receipt.amount = body.limited(QStringLiteral("amount"), QStringLiteral("Amount Received"), 0, kMaxTypedAmount, true);
    receipt.paymentMethod = body.text(QStringLiteral("payment_method"), QStringLiteral("Bank Transfer")).trimmed();
    receipt.referenceNo = body.text(QStringLiteral("reference_no")).trimmed();
    receipt.notes = body.text(QStringLiteral("notes")).trimmed();

    // Opened only after the body has been read, so a malformed request is refused before any
    // transaction starts.
    Transaction tx(db, m_database.dialect(), company.id);
    const auto client = ClientRepository(db).findNamed(company.id, receipt.clientName);
    if (!client)
        throw ApiError(404, QStringLiteral("no client named \"%1\"").arg(receipt.clientName));
    // The id found by name is the one used for invoices and balance. The stored name replaces the
    // typed one, so the journal text and the log carry the client's own spelling.
    receipt.clientId = client->id;
    receipt.clientName = client->name;
    // The server's local date becomes the receipt date and picks the year in the number.
    const QString number = recordReceipt(db, company.id, receipt, QDate::currentDate());
    // Written before the commit, so no receipt is stored without its log entry. The record id is
    // 0, and the receipt number in the logged values identifies it.
    ChangeLog(db).add(company.id, QStringLiteral("post"), QStringLiteral("receipt"), 0,
                      ChangeLog::created(QJsonObject{{QStringLiteral("receipt_no"), number},
                                                     {QStringLiteral("client_name"), receipt.clientName},
                                                     {QStringLiteral("amount"), receipt.amount},
                                                     {QStringLiteral("payment_method"), receipt.paymentMethod},
                                                     {QStringLiteral("reference_no"), receipt.referenceNo}}));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("receipt_no"), number}};
}

QJsonObject AccountingService::postExpense(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    NewExpense expense;
    expense.category = body.requiredText(QStringLiteral("category"));
    // Checked before the transaction, so a wrong category uses up no voucher number, and the reply
    // lists the accepted ones.
    if (ChartOfAccounts::expenseAccountFor(expense.category).isEmpty())
        throw ApiError(400, QStringLiteral("unknown expense category; expected one of: %1")
                                .arg(ChartOfAccounts::expenseCategories().join(QStringLiteral(", "))));
    expense.description = body.text(QStringLiteral("description")).trimmed();
    expense.amount = body.limited(QStringLiteral("amount"), QStringLiteral("Amount"), 0, kMaxTypedAmount, true);
    expense.paymentMethod = body.text(QStringLiteral("payment_method"), QStringLiteral("Bank Transfer")).trimmed();
    expense.referenceNo = body.text(QStringLiteral("reference_no")).trimmed();

    Transaction tx(db, m_database.dialect(), company.id);
    // recordExpense() works on its own copy, so the voucher number is known here only from its
    // result.
    const QString number = recordExpense(db, company.id, expense, QDate::currentDate());
    ChangeLog(db).add(company.id, QStringLiteral("post"), QStringLiteral("expense"), 0,
                      ChangeLog::created(QJsonObject{{QStringLiteral("voucher_no"), number},
                                                     {QStringLiteral("category"), expense.category},
                                                     {QStringLiteral("amount"), expense.amount},
                                                     {QStringLiteral("payment_method"), expense.paymentMethod},
                                                     {QStringLiteral("reference_no"), expense.referenceNo}}));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("voucher_no"), number}};
}
