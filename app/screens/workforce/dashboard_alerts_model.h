#pragma once
// The dashboard's visa-expiry alerts as a card list: one card per entry of
// the summary's expiringVisas, in list order.

#include "screens/workforce/dashboard_figures.h"
#include "ui/card_list_model.h"

#include <QList>

class DashboardAlertsModel : public CardListModel {
    Q_OBJECT
public:
    using CardListModel::CardListModel;

    void reset(QList<VisaAlert> alerts);
    const VisaAlert &alertAt(int row) const { return m_alerts[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    bool isHeading(int) const override { return false; }
    Card cardAt(int row) const override;

    static Card alertCard(const VisaAlert &alert);

private:
    QList<VisaAlert> m_alerts;
};
