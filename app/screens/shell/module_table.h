#pragma once
// The one list of the shell's modules: what the side list, the bottom bar, the
// visa badge and the avatar menu show and open. Every place that names a module
// names its ModuleId; nothing else repeats an index.
//
//   moduleTable()[2].label                         "Workforce"
//   moduleEntry(ModuleId::VisaRadar).icon           "radar"
//   createModuleScreen(ModuleId::Clients, parent)   a fresh ClientsScreen, loading its data
//
// A screen is plugged in with one line in module_table.cpp:
//   {ModuleId::Deployments, "Deployments", "assignment_turned_in", "Deploy", screenOf<DeploymentsScreen>},

#include "screens/shell/module_id.h"
#include "ui/navigation_item.h"

#include <QList>
#include <QString>

class QWidget;

// Makes a new instance of a module's screen inside `parent`.
using ScreenFactory = QWidget *(*)(QWidget *parent);

template <typename Screen>
QWidget *screenOf(QWidget *parent)
{
    return new Screen(parent);
}

struct ModuleEntry {
    ModuleId id;
    QString label;          // side list text
    QString icon;           // icon font glyph name
    QString tabLabel;       // the bottom bar's entry for this module; empty when it has none
    ScreenFactory make = nullptr; // nullptr: a page with the module's title only

    NavigationItem item() const { return {icon, label}; }
    NavigationItem tabItem() const { return {icon, tabLabel}; }
};

// All eleven modules in side-list order: moduleTable()[i].id has index i.
const QList<ModuleEntry> &moduleTable();
const ModuleEntry &moduleEntry(ModuleId id);

// The modules on the narrow layout's bottom bar, in bar order (the first is "Home").
const QList<ModuleId> &bottomBarModules();

// A new instance of the module's screen, with the property "moduleIndex" set.
QWidget *createModuleScreen(ModuleId id, QWidget *parent);
