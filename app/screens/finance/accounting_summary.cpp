#include "screens/finance/accounting_summary.h"

#include "models/record_fields.h"

const QList<SummaryFigure> &AccountingSummary::figures()
{
    static const QList<SummaryFigure> list = {
        {QStringLiteral("totalRevenue"), QStringLiteral("Total Revenue"), 12050.0},
        {QStringLiteral("directWages"), QStringLiteral("Direct Wages Cost"), 3117.2},
        {QStringLiteral("operatingExpenses"), QStringLiteral("Operating Overhead"), 1950.0},
        {QStringLiteral("netProfit"), QStringLiteral("Net Operating Profit"), 6982.8},
        {QStringLiteral("bankBalance"), QStringLiteral("Bank Muscat Account"), 48200.0},
        {QStringLiteral("accountsReceivable"), QStringLiteral("Accounts Receivable"), 12050.0},
        {QStringLiteral("vatPayable"), QStringLiteral("VAT Payable (5%)"), 573.8},
    };
    return list;
}

double AccountingSummary::value(const QJsonObject &summary, const SummaryFigure &figure)
{
    return fields::real(summary, figure.key.toUtf8().constData(), figure.demonstration);
}
