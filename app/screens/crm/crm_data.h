#pragma once
// What the CRM screen shows: the quotation pipeline and the sales team, and how
// the replies of its two loads (quotations, then salespersons) are applied in
// one go (the rule of InTurnLoad).

#include "api/api_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct CrmData {
    enum Part { Quotations, Salespersons };
    static constexpr int kParts = 2;

    QList<QJsonObject> quotations;
    QList<QJsonObject> salespersons;

    // "api/crm/quotations", "api/crm/salespersons".
    static QString path(int part);

    // Applies the replies in order (one when the load stopped after a request
    // without a reply). Gives the position of the first reply that did not
    // replace its list, or -1.
    int apply(const QList<RestResult> &replies);
};
