#include "screens/crm/quotation_form.h"

#include "screens/workforce/labours_numbers.h"

QString QuotationForm::rateLabel(const QString &currencyCode)
{
    return QStringLiteral("Offered Billing Rate (") + currencyCode + QStringLiteral("/h)");
}

bool QuotationForm::canSend() const
{
    return !client.trimmed().isEmpty();
}

int QuotationForm::headcountValue() const
{
    bool ok = false;
    const int value = headcount.trimmed().toInt(&ok, 10);
    return ok ? value : kDefaultHeadcount;
}

double QuotationForm::rateValue() const
{
    return parseNumberOr(rate, kDefaultRate);
}

double QuotationForm::estimatedValue() const
{
    return double(headcountValue()) * rateValue() * 208 * 3;
}

OrderedJsonObject QuotationForm::body() const
{
    return {
        {QStringLiteral("client_name"), client.trimmed()},
        {QStringLiteral("contact_person"), contactPerson.trimmed()},
        {QStringLiteral("mobile"), phone.trimmed()},
        {QStringLiteral("trade_requested"), trade.trimmed()},
        {QStringLiteral("headcount_requested"), headcountValue()},
        {QStringLiteral("offered_hourly_rate"), rateValue()},
        {QStringLiteral("estimated_contract_value"), estimatedValue()},
        {QStringLiteral("salesperson_name"), salesRep.trimmed()},
    };
}
