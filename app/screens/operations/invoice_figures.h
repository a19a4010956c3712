#pragma once
// The receivables figures over the loaded invoices, and the tax-rate text of
// the invoice preview.

#include "models/invoice.h"

#include <QString>
#include <vector>

struct InvoiceFigures {
    double totalInvoiced = 0;      // sum of grand totals
    double outstandingBalance = 0; // sum of balances

    static InvoiceFigures of(const std::vector<Invoice> &invoices);

    // The 5 % tax inside the tax-inclusive total invoiced: total × 0.05 ÷ 1.05.
    // Always 5 %: the invoices' own rates and tax amounts do not enter it.
    double vatOutputComponent() const;

    // An invoice's tax rate as the preview names it: no decimals, halves away
    // from zero (5 -> "5", 12.5 -> "13").
    static QString vatRateText(double vatRate);
};
