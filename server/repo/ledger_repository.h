#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

#include <vector>

struct LedgerLine {
    QString accountCode;
    double debit = 0;
    double credit = 0;
};

// The chart of accounts and the double-entry journal of one company.
class LedgerRepository {
public:
    explicit LedgerRepository(QSqlDatabase db);

    // Every account in code order with its current balance from the journal:
    // debits less credits for assets and expenses, credits less debits for
    // liabilities, equity and income.
    QJsonArray accounts(qint64 companyId) const;
    // One account's current balance, as accounts() gives it (an asset's:
    // debits less credits).
    double balance(qint64 companyId, const QString &accountCode) const;
    // One row per journal line, newest entry first.
    QByteArray journal(qint64 companyId) const; // JSON array text
    // Posts one entry; throws DomainError unless the lines balance, and
    // StorageError for an account code the company does not have.
    qint64 post(qint64 companyId, const QString &date, const QString &voucherNo, const QString &description,
                const std::vector<LedgerLine> &lines) const;

private:
    QSqlDatabase m_db;
};
