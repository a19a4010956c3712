#include "screens/finance/receipt_form.h"

#include "screens/workforce/labours_numbers.h"

QString ReceiptForm::amountLabel(const QString &currencyCode)
{
    return QStringLiteral("Amount Received (") + currencyCode + QLatin1Char(')');
}

double ReceiptForm::amountValue() const
{
    return parseNumberOr(amount, 0);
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
