#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

struct NewInvoice {
    qint64 clientId = 0;
    QString invoiceNo;
    QString invoiceDate;
    QString dueDate;
    QString periodStart;
    QString periodEnd;
    double subtotal = 0;
    double vatRate = 5;
    // The client's credit (a receipt's remainder) that pays the invoice down
    // at once; the balance is the grand total less what the credit covers.
    double credit = 0;
    QString status = QStringLiteral("Sent");
};

// Client tax invoices and what is still owed on them.
class InvoiceRepository {
public:
    explicit InvoiceRepository(QSqlDatabase db);

    // Newest first, with the client's name.
    QByteArray list(qint64 companyId) const; // JSON array text
    // VAT, grand total and balance are derived from the subtotal and rate.
    qint64 insert(qint64 companyId, const NewInvoice &invoice) const;
    double outstanding(qint64 companyId) const;
    // The highest running number of the company's invoices numbered
    // "<prefix>NNNN" (0 when none): a counter begun later continues after it.
    qint64 highestNumber(qint64 companyId, const QString &prefix) const;
    bool numberTaken(qint64 companyId, const QString &invoiceNo) const;
    // Applies a payment to the client's open invoices, oldest first; gives back
    // the part of the amount that no invoice took.
    double applyPayment(qint64 companyId, qint64 clientId, double amount) const;

private:
    QSqlDatabase m_db;
};
