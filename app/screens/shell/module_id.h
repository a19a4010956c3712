#pragma once
// The eleven modules of the shell, in the order of its side list. The value is
// the module's index (the shell's selectedIndex).

enum class ModuleId {
    Dashboard,
    Crm,
    Workforce,
    Clients,
    Deployments,
    Timesheets,
    Invoices,
    Payroll,
    Accounting,
    VisaRadar,
    Settings,
};

constexpr int kModuleCount = 11;

constexpr int moduleIndex(ModuleId id)
{
    return static_cast<int>(id);
}
