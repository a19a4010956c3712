/*
 * Holds the table that ties each module's id to its texts, icon and screen maker, and answers
 * lookups from it. The bottom bar's list is derived from the same rows, and createModuleScreen()
 * calls the maker stored in the row. Lookups use the id's number as the row position, so the rows
 * must stay in the order of the ModuleId enum.
 */
#include "screens/shell/module_table.h"

#include "screens/crm/crm_screen.h"
#include "screens/finance/accounting_screen.h"
#include "screens/operations/deployments_screen.h"
#include "screens/operations/invoices_screen.h"
#include "screens/operations/payroll_screen.h"
#include "screens/operations/timesheets_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/workforce/clients_screen.h"
#include "screens/workforce/dashboard_screen.h"
#include "screens/workforce/labours_screen.h"
#include "screens/workforce/visaradar_screen.h"
#include "ui/module_page.h"

// A row with a tab label also appears on the bottom bar; an empty one keeps the module off it. The
// table is built once, so references to its rows stay valid.
const QList<ModuleEntry> &moduleTable()
{
    // clang-format off
    static const QList<ModuleEntry> table = {
        {ModuleId::Dashboard,   QStringLiteral("Dashboard"),   QStringLiteral("dashboard"),              QStringLiteral("Home"),     screenOf<DashboardScreen>},
        {ModuleId::Crm,         QStringLiteral("CRM & Sales"), QStringLiteral("handshake"),              QString(),                 screenOf<CrmScreen>},
        {ModuleId::Workforce,   QStringLiteral("Workforce"),   QStringLiteral("badge"),                  QStringLiteral("Workers"),  screenOf<LaboursScreen>},
        {ModuleId::Clients,     QStringLiteral("Clients"),     QStringLiteral("apartment"),              QString(),                 screenOf<ClientsScreen>},
        {ModuleId::Deployments, QStringLiteral("Deployments"), QStringLiteral("assignment_turned_in"),   QStringLiteral("Deploy"),   screenOf<DeploymentsScreen>},
        {ModuleId::Timesheets,  QStringLiteral("Timesheets"),  QStringLiteral("access_time"),            QStringLiteral("Hours"),    screenOf<TimesheetsScreen>},
        {ModuleId::Invoices,    QStringLiteral("Invoices"),    QStringLiteral("receipt_long"),           QString(),                 screenOf<InvoicesScreen>},
        {ModuleId::Payroll,     QStringLiteral("WPS Payroll"), QStringLiteral("payments"),               QString(),                 screenOf<PayrollScreen>},
        {ModuleId::Accounting,  QStringLiteral("Accounting"),  QStringLiteral("account_balance_wallet"), QStringLiteral("Accounts"), screenOf<AccountingScreen>},
        {ModuleId::VisaRadar,   QStringLiteral("Visa Radar"),  QStringLiteral("radar"),                  QString(),                 screenOf<VisaRadarScreen>},
        {ModuleId::Settings,    QStringLiteral("Settings"),    QStringLiteral("settings"),               QString(),                 screenOf<SettingsScreen>},
    };
    // clang-format on
    return table;
}

const ModuleEntry &moduleEntry(ModuleId id)
{
    const int index = moduleIndex(id);
    // Checks the range and that the row really carries this id, which catches a row added out of
    // order. Q_ASSERT does nothing in builds with QT_NO_DEBUG, where a misplaced row would
    // silently open the wrong module.
    Q_ASSERT(index >= 0 && index < moduleTable().size() && moduleTable().at(index).id == id);
    return moduleTable().at(index);
}

const QList<ModuleId> &bottomBarModules()
{
    // Filtered once, at the first call, in table order: Dashboard, Workforce, Deployments,
    // Timesheets, Accounting. Moving or labelling a row changes the bar without an edit here.
    static const QList<ModuleId> modules = [] {
        QList<ModuleId> list;
        for (const ModuleEntry &entry : moduleTable()) {
            if (!entry.tabLabel.isEmpty())
                list.append(entry.id);
        }
        return list;
    }();
    return modules;
}

QWidget *createModuleScreen(ModuleId id, QWidget *parent)
{
    const ModuleEntry &entry = moduleEntry(id);
    // A row without a maker gets a page that carries just its label, so the result is a usable
    // widget either way.
    QWidget *screen = entry.make ? entry.make(parent) : new ModulePage(entry.label, {}, parent);
    screen->setProperty("moduleIndex", moduleIndex(id));
    return screen;
}
