#include "clients_form.h"

#include "ui/form_dialog.h"
#include "ui/typed_number.h"

const QList<Choice> &ClientForm::paymentTermsChoices()
{
    static const QList<Choice> choices = {
        {QStringLiteral("Immediate"), QStringLiteral("Immediate")},
        {QStringLiteral("Net 15 Days"), QStringLiteral("Net 15")},
        {QStringLiteral("Net 30 Days"), QStringLiteral("Net 30")},
        {QStringLiteral("Net 45 Days"), QStringLiteral("Net 45")},
    };
    return choices;
}

QString ClientForm::creditLimitLabel(const QString &currencyCode)
{
    return QStringLiteral("Credit Limit (") + currencyCode + QLatin1Char(')');
}

QString ClientForm::problem() const
{
    if (companyName.trimmed().isEmpty())
        return FormDialog::requiredProblem(companyNameLabel);
    return TypedNumber::read(creditLimitLabel(currencyCode), creditLimit, NumberRange::amount()).problem;
}

Client ClientForm::toClient() const
{
    return Client(0, companyName.trimmed(), QString(), contactPerson.trimmed(), email.trimmed(),
                  phone.trimmed(), crTaxNumber.trimmed(), address.trimmed(), QStringLiteral("Muscat"),
                  paymentTerms.isEmpty() ? defaultTerms : paymentTerms,
                  TypedNumber::parse(creditLimit).value_or(0), 0, QStringLiteral("Active"));
}
