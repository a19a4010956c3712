#pragma once
// What the accounting screen shows: the summary object and the four lists, and
// how the replies of the five loads (in their fixed order) are applied to it in
// one go (the rule of InTurnLoad).
//
//   AccountingData data;
//   QList<RestResult> replies;                 // summary, accounts, ledgers, receipts, expenses
//   for (int p = 0; p < AccountingData::kParts; ++p) {
//       replies.append(co_await ApiService::getJson(AccountingData::path(p)));
//       if (!InTurnLoad::goOn(replies.last())) break;
//   }
//   const int problem = data.apply(replies);   // -1, or the first reply that replaced nothing

#include "api/api_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct AccountingData {
    enum Part { Summary, Accounts, Ledgers, Receipts, Expenses };
    static constexpr int kParts = 5;

    QJsonObject summary;
    QList<QJsonObject> accounts;
    QList<QJsonObject> ledgers;
    QList<QJsonObject> receipts;
    QList<QJsonObject> expenses;

    // "api/accounting/summary", "…/accounts", "…/ledgers", "…/receipts", "…/expenses".
    static QString path(int part);

    // Applies the replies in order (fewer than five when the load stopped at a
    // request without a reply). Gives the position of the first reply that did
    // not replace its value, or -1 when every one of the five did.
    int apply(const QList<RestResult> &replies);

private:
    QList<QJsonObject> *list(int part);
};
