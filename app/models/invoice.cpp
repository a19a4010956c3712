#include "invoice.h"


const RecordSchema<Invoice> &Invoice::schema()
{
    static const RecordSchema<Invoice> s{
        {"invoice_no", &Invoice::invoice_no},
        {"client_name", &Invoice::client_name},
        {"invoice_date", &Invoice::invoice_date},
        {"due_date", &Invoice::due_date},
        {"period_start", &Invoice::period_start},
        {"period_end", &Invoice::period_end},
        {"subtotal", &Invoice::subtotal},
        {"vat_rate", &Invoice::vat_rate},
        {"vat_amount", &Invoice::vat_amount},
        {"grand_total", &Invoice::grand_total},
        {"balance_amount", &Invoice::balance_amount},
        {"status", &Invoice::status},
    };
    return s;
}

Invoice Invoice::fromJson(const QJsonObject &row)
{
    return schema().read(row);
}
