#include "repo/ledger_repository.h"

#include "repo/domain_error.h"
#include "storage/sql.h"
#include "storage/storage_error.h"

#include <QDateTime>
#include <QJsonObject>

#include <cmath>

LedgerRepository::LedgerRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QJsonArray LedgerRepository::accounts(qint64 companyId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT a.id, a.code, a.name, a.type, a.subtype, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0) "
        "FROM accounts a LEFT JOIN journal_lines l ON l.account_id = a.id "
        "WHERE a.company_id = ? GROUP BY a.id, a.code, a.name, a.type, a.subtype ORDER BY a.code"),
        {companyId});
    QJsonArray result;
    while (query.next()) {
        const QString type = query.value(3).toString();
        const double debits = query.value(5).toDouble();
        const double credits = query.value(6).toDouble();
        const bool debitNature = type == QLatin1String("Asset") || type == QLatin1String("Expense");
        result.append(QJsonObject{
            {QStringLiteral("id"), query.value(0).toLongLong()},
            {QStringLiteral("code"), query.value(1).toString()},
            {QStringLiteral("name"), query.value(2).toString()},
            {QStringLiteral("type"), type},
            {QStringLiteral("subtype"), query.value(4).toString()},
            {QStringLiteral("current_balance"), sql::round3(debitNature ? debits - credits : credits - debits)},
        });
    }
    return result;
}

double LedgerRepository::balance(qint64 companyId, const QString &accountCode) const
{
    for (const QJsonValue &account : accounts(companyId))
        if (account.toObject().value(QStringLiteral("code")).toString() == accountCode)
            return account.toObject().value(QStringLiteral("current_balance")).toDouble();
    return 0;
}

QByteArray LedgerRepository::journal(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT e.id AS entry_id, e.entry_date, e.voucher_no, a.code AS account_code, a.name AS account_name, "
        "CASE WHEN l.description <> '' THEN l.description ELSE e.description END AS description, l.debit, l.credit "
        "FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id JOIN accounts a ON a.id = l.account_id "
        "WHERE l.company_id = ? ORDER BY e.entry_date DESC, e.id DESC, l.id"),
        {companyId});
}

qint64 LedgerRepository::post(qint64 companyId, const QString &date, const QString &voucherNo, const QString &description,
                              const std::vector<LedgerLine> &lines) const
{
    // Every comparison is written so that NaN fails it: an entry with a
    // non-finite amount never balances.
    double debits = 0, credits = 0;
    for (const LedgerLine &line : lines) {
        const double debit = sql::round3(line.debit);
        const double credit = sql::round3(line.credit);
        if (!std::isfinite(debit) || !std::isfinite(credit))
            throw DomainError(QStringLiteral("journal amounts must be finite numbers"));
        if (!(debit >= 0 && credit >= 0) || (debit > 0) == (credit > 0))
            throw DomainError(QStringLiteral("each journal line needs either a debit or a credit"));
        debits += debit;
        credits += credit;
    }
    if (lines.size() < 2 || !std::isfinite(debits) || !std::isfinite(credits)
        || !(std::fabs(sql::round3(debits) - sql::round3(credits)) <= 0.0005))
        throw DomainError(QStringLiteral("journal entry does not balance"));

    const qint64 entry = sql::insert(m_db, QStringLiteral(
        "INSERT INTO journal_entries (company_id, entry_date, voucher_no, description, created_at) VALUES (?, ?, ?, ?, ?)"),
        {companyId, date, voucherNo, description, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    for (const LedgerLine &line : lines) {
        const qint64 account = sql::scalarInt(m_db, QStringLiteral("SELECT id FROM accounts WHERE company_id = ? AND code = ?"),
                                              {companyId, line.accountCode}, 0);
        if (account == 0)
            throw StorageError(("account " + line.accountCode + " is missing from the chart").toStdString());
        sql::exec(m_db, QStringLiteral("INSERT INTO journal_lines (entry_id, company_id, account_id, debit, credit, description) "
                                       "VALUES (?, ?, ?, ?, ?, '')"),
                  {entry, companyId, account, sql::round3(line.debit), sql::round3(line.credit)});
    }
    return entry;
}
