#include "clients_form.h"

#include "labours_numbers.h"

const QList<ClientForm::Choice> &ClientForm::paymentTermsChoices()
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

bool ClientForm::canSave() const
{
    return !companyName.trimmed().isEmpty();
}

Client ClientForm::toClient() const
{
    return Client(0, companyName.trimmed(), QString(), contactPerson.trimmed(), email.trimmed(),
                  phone.trimmed(), crTaxNumber.trimmed(), address.trimmed(), QStringLiteral("Muscat"),
                  paymentTerms.isEmpty() ? defaultTerms : paymentTerms,
                  parseNumberOr(creditLimit, 10000), 0, QStringLiteral("Active"));
}
