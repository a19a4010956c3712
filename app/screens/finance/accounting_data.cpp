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
    int problem = -1;
    for (int part = 0; part < kParts; ++part) {
        if (part >= replies.size())
            return problem < 0 ? part : problem;
        const RestResult &reply = replies[part];
        const InTurnLoad::Shape shape = part == Summary ? InTurnLoad::Shape::Object : InTurnLoad::Shape::Rows;
        switch (InTurnLoad::effectOf(reply, shape)) {
        case InTurnLoad::Effect::Replace:
            if (part == Summary)
                summary = reply.json.toObject();
            else
                *list(part) = *InTurnLoad::rows(reply.json);
            break;
        case InTurnLoad::Effect::Keep:
            if (problem < 0)
                problem = part;
            break;
        case InTurnLoad::Effect::Stop:
            return problem < 0 ? part : problem;
        }
    }
    return problem;
}
