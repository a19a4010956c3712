#include "screens/finance/accounting_data.h"

#include "screens/finance/in_turn_load.h"

QString AccountingData::path(int part)
{
    static const char *const names[kParts] = {"summary", "accounts", "ledgers", "receipts", "expenses"};
    return QStringLiteral("api/accounting/") + QLatin1String(names[part]);
}

QList<QJsonObject> *AccountingData::list(int part)
{
    switch (part) {
    case Accounts: return &accounts;
    case Ledgers: return &ledgers;
    case Receipts: return &receipts;
    case Expenses: return &expenses;
    default: return nullptr;
    }
}

int AccountingData::apply(const QList<RestResult> &replies)
{
    return InTurnLoad::apply(
        replies, kParts,
        [](int part) { return part == Summary ? InTurnLoad::Shape::Object : InTurnLoad::Shape::Rows; },
        [this](int part, const RestResult &reply) {
            if (part == Summary)
                summary = reply.json.toObject();
            else
                *list(part) = *InTurnLoad::rows(reply.json);
        });
}
