#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// Client invoices made from the hours worked: every approved entry up to
// today that no invoice has billed yet, one invoice per client.
class InvoicingService {
public:
    explicit InvoicingService(Database &database);

    // Makes the invoices in one transaction: subtotal the entries' billing,
    // VAT at the company's rate, numbered from the company's counter, due
    // after the client's payment terms; posted to the ledger and the client's
    // balance; the entries then name their invoice, so a second run bills
    // nothing. Answers "invoices" (number, client, totals, entries) and
    // "entries" (how many were billed).
    QJsonObject generate(const QString &dataId);

    // Oman's VAT, the rate the agency bills at.
    static constexpr double vatRate = 5;
    // The days a client has to pay under terms such as "Net 45"; 30 for terms
    // that name no number of days.
    static int termDays(const QString &paymentTerms);

private:
    Database &m_database;
};
