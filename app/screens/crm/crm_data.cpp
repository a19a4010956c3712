#include "screens/crm/crm_data.h"

#include "screens/finance/in_turn_load.h"

QString CrmData::path(int part)
{
    return part == Quotations ? QStringLiteral("api/crm/quotations") : QStringLiteral("api/crm/salespersons");
}

int CrmData::apply(const QList<RestResult> &replies)
{
    return InTurnLoad::apply(
        replies, kParts, [](int) { return InTurnLoad::Shape::Rows; },
        [this](int part, const RestResult &reply) {
            (part == Quotations ? quotations : salespersons) = *InTurnLoad::rows(reply.json);
        });
}
