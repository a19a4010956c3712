#pragma once
// The shell's fixed list of eleven modules and the screen made for each.
//
//   moduleNavigationItems()[2].label      "Workforce"
//   createModuleScreen(2, parent)         a fresh screen, loading its data
//
// Index: 0 Dashboard, 1 CRM & Sales, 2 Workforce, 3 Clients, 4 Deployments,
// 5 Timesheets, 6 Invoices, 7 WPS Payroll, 8 Accounting, 9 Visa Radar, 10 Settings.

#include "ui/navigation_item.h"

#include <QList>

class QWidget;

constexpr int kModuleCount = 11;

const QList<NavigationItem> &moduleNavigationItems();

// A new instance of module `index`'s screen (an index outside 0 to 10 gives the
// Dashboard's). Modules whose screen is not built yet give a page with their title.
QWidget *createModuleScreen(int index, QWidget *parent);
