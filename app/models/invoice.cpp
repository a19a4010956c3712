#include "invoice.h"

#include "record_fields.h"

Invoice Invoice::fromJson(const QJsonObject &row)
{
    using namespace fields;
    Invoice i;
    i.invoice_no = text(row, "invoice_no");
    i.client_name = text(row, "client_name");
    i.invoice_date = text(row, "invoice_date");
    i.due_date = text(row, "due_date");
    i.period_start = text(row, "period_start");
    i.period_end = text(row, "period_end");
    i.subtotal = real(row, "subtotal", 0);
    i.vat_rate = real(row, "vat_rate", 5.0);
    i.vat_amount = real(row, "vat_amount", 0);
    i.grand_total = real(row, "grand_total", 0);
    i.balance_amount = real(row, "balance_amount", 0);
    i.status = text(row, "status", QStringLiteral("Sent"));
    return i;
}
