#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

struct NewReceipt {
    QString receiptNo;
    QString receiptDate;
    qint64 clientId = 0;
    QString clientName;
    double amount = 0;
    QString paymentMethod;
    QString referenceNo;
    QString notes;
    qint64 entryId = 0;
};

struct NewExpense {
    QString voucherNo;
    QString expenseDate;
    QString category;
    QString description;
    double amount = 0;
    QString paymentMethod;
    QString referenceNo;
    qint64 entryId = 0;
};

// Client payment receipts and operating expense vouchers, each tied to the
// journal entry that posted it.
class CashBookRepository {
public:
    explicit CashBookRepository(QSqlDatabase db);

    QByteArray receipts(qint64 companyId) const; // JSON array text
    QByteArray expenses(qint64 companyId) const; // JSON array text
    qint64 addReceipt(qint64 companyId, const NewReceipt &receipt) const;
    qint64 addExpense(qint64 companyId, const NewExpense &expense) const;

private:
    QSqlDatabase m_db;
};
