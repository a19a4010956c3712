/*
 * Maps a module's number to its navigation label and to a newly made screen. The item list and the
 * switch are tied together by position alone: item i has to describe the screen built for case i.
 * Numbers without a case of their own get a plain page titled from the list.
 */
#include "screens/shell/module_factory.h"

#include "screens/crm/crm_screen.h"
#include "screens/finance/accounting_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "screens/workforce/visaradar_screen.h"
#include "ui/module_page.h"

// Built at the first call and kept for the rest of the program, so the returned reference stays
// valid.
const QList<NavigationItem> &moduleNavigationItems()
{
    static const QList<NavigationItem> items = {
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("handshake"), QStringLiteral("CRM & Sales")},
        {QStringLiteral("badge"), QStringLiteral("Workforce")},
        {QStringLiteral("apartment"), QStringLiteral("Clients")},
        {QStringLiteral("assignment_turned_in"), QStringLiteral("Deployments")},
        {QStringLiteral("access_time"), QStringLiteral("Timesheets")},
        {QStringLiteral("receipt_long"), QStringLiteral("Invoices")},
        {QStringLiteral("payments"), QStringLiteral("WPS Payroll")},
        {QStringLiteral("account_balance_wallet"), QStringLiteral("Accounting")},
        {QStringLiteral("radar"), QStringLiteral("Visa Radar")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
    };
    return items;
}

QWidget *createModuleScreen(int index, QWidget *parent)
{
    // Both -1 and 11 become 0, the Dashboard. This also keeps the at(index) lookup in the default
    // branch within the list.
    if (index < 0 || index >= kModuleCount)
        index = 0;
    QWidget *screen = nullptr;
    switch (index) {
    case 0:
        screen = new DashboardScreen(parent);
        break;
    case 1:
        screen = new CrmScreen(parent);
        break;
    case 2:
        screen = new LaboursScreen(parent);
        break;
    case 3:
        screen = new ClientsScreen(parent);
        break;
    case 8:
        screen = new AccountingScreen(parent);
        break;
    case 9:
        screen = new VisaRadarScreen(parent);
        break;
    case 10:
        screen = new SettingsScreen(parent);
        break;
    // Reached by 4 to 7. Index 5, for example, gives a page titled "Timesheets".
    default:
        screen = new ModulePage(moduleNavigationItems().at(index).label, {}, parent);
        break;
    }
    // Records the index after the correction above, so a call with 11 leaves 0 here.
    screen->setProperty("moduleIndex", index);
    return screen;
}
