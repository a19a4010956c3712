#include "screens/workforce/dashboard_alerts_model.h"

#include "theme/app_theme.h"
#include "ui/tint.h"

void DashboardAlertsModel::reset(QList<VisaAlert> alerts)
{
    beginResetModel();
    m_alerts = std::move(alerts);
    endResetModel();
}

int DashboardAlertsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_alerts.size());
}

Card DashboardAlertsModel::cardAt(int row) const
{
    return alertCard(m_alerts[row]);
}

Card DashboardAlertsModel::alertCard(const VisaAlert &a)
{
    // On the navy panel the texts stay light whatever the theme.
    Card c;
    c.accent = AppTheme::warning();
    c.icon = QStringLiteral("assignment_late");
    c.title = a.firstName + QLatin1Char(' ') + a.lastName + QStringLiteral(" (") + a.badgeNo + QStringLiteral(") - ")
        + a.tradeName;
    c.titleColour = Qt::white;
    c.detail = QStringLiteral("Visa Expiry: ") + a.visaExpiry
        + QStringLiteral(" • Renewal required to avoid ministry delay fines.");
    c.detailColour = withOpacity(Qt::white, 0.7);
    c.button = QStringLiteral("Process Renewal");
    c.buttonLook = Card::ButtonLook::Filled;
    c.fill = AppTheme::panel();
    c.border = AppTheme::panelBorder();
    return c;
}
