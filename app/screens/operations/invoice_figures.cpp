#include "screens/operations/invoice_figures.h"

#include "ui/amount.h"

InvoiceFigures InvoiceFigures::of(const std::vector<Invoice> &invoices)
{
    InvoiceFigures f;
    for (const Invoice &i : invoices) {
        f.totalInvoiced += i.grand_total;
        f.outstandingBalance += i.balance_amount;
    }
    return f;
}

double InvoiceFigures::vatOutputComponent() const
{
    return (totalInvoiced * 0.05) / 1.05;
}

QString InvoiceFigures::vatRateText(double vatRate)
{
    return formatNumber(vatRate, 0);
}
