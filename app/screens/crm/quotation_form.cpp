#include "screens/crm/quotation_form.h"

#include "ui/form_dialog.h"
#include "ui/typed_number.h"

QString QuotationForm::rateLabel(const QString &currencyCode)
{
    return QStringLiteral("Offered Billing Rate (") + currencyCode + QStringLiteral("/h)");
}

QString QuotationForm::problem() const
{
    if (client.trimmed().isEmpty())
        return FormDialog::requiredProblem(clientLabel);
    const TypedNumber count = TypedNumber::read(headcountLabel, headcount, NumberRange::headcount());
    if (!count.ok())
        return count.problem;
    return TypedNumber::read(rateLabel(currencyCode), rate, NumberRange::hourlyRate()).problem;
}

int QuotationForm::headcountValue() const
{
    return int(TypedNumber::parse(headcount).value_or(0));
}

double QuotationForm::rateValue() const
{
    return TypedNumber::parse(rate).value_or(0);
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
