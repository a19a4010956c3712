#include "screens/crm/crm_data.h"

#include "screens/finance/in_turn_load.h"

QString CrmData::path(int part)
{
    return part == Quotations ? QStringLiteral("api/crm/quotations") : QStringLiteral("api/crm/salespersons");
}

int CrmData::apply(const QList<RestResult> &replies)
{
    int problem = -1;
    for (int part = 0; part < kParts; ++part) {
        if (part >= replies.size())
            return problem < 0 ? part : problem;
        const RestResult &reply = replies[part];
        switch (InTurnLoad::effectOf(reply, InTurnLoad::Shape::Rows)) {
        case InTurnLoad::Effect::Replace:
            (part == Quotations ? quotations : salespersons) = *InTurnLoad::rows(reply.json);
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
