#include "screens/finance/expense_form.h"

#include "ui/typed_number.h"

const QList<Choice> &ExpenseForm::categories()
{
    static const QList<Choice> list = {
        {QStringLiteral("Camp Rent"), QStringLiteral("Camp Rent")},
        {QStringLiteral("Transport & Bus Fuel"), QStringLiteral("Transport")},
        {QStringLiteral("Visa & Medical Govt Fees"), QStringLiteral("Visa & Medical")},
        {QStringLiteral("Safety Shoes & PPE"), QStringLiteral("PPE & Safety")},
        {QStringLiteral("Worker Catering / Mess"), QStringLiteral("Catering")},
    };
    return list;
}

QString ExpenseForm::amountLabel(const QString &currencyCode)
{
    return QStringLiteral("Amount (") + currencyCode + QLatin1Char(')');
}

double ExpenseForm::amountValue() const
{
    return TypedNumber::parse(amount).value_or(0);
}

QString ExpenseForm::problem() const
{
    return TypedNumber::read(amountLabel(currencyCode), amount, NumberRange::payment()).problem;
}

OrderedJsonObject ExpenseForm::body() const
{
    return {
        {QStringLiteral("category"), category.isEmpty() ? defaultCategory : category},
        {QStringLiteral("description"), description.trimmed()},
        {QStringLiteral("amount"), amountValue()},
        {QStringLiteral("reference_no"), referenceNo.trimmed()},
    };
}
