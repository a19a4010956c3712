#include "screens/finance/receipt_form.h"

#include "ui/typed_number.h"

QString ReceiptForm::amountLabel(const QString &currencyCode)
{
    return QStringLiteral("Amount Received (") + currencyCode + QLatin1Char(')');
}

double ReceiptForm::amountValue() const
{
    return TypedNumber::parse(amount).value_or(0);
}

QString ReceiptForm::problem() const
{
    return TypedNumber::read(amountLabel(currencyCode), amount, NumberRange::payment()).problem;
}

OrderedJsonObject ReceiptForm::body() const
{
    return {
        {QStringLiteral("client_id"), 1},
        {QStringLiteral("client_name"), clientName.trimmed()},
        {QStringLiteral("amount"), amountValue()},
        {QStringLiteral("payment_method"), paymentMethod.trimmed()},
        {QStringLiteral("reference_no"), referenceNo.trimmed()},
        {QStringLiteral("notes"), notes.trimmed()},
    };
}
