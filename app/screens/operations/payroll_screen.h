#pragma once
// The WPS wage run: one row per worker with hours, wage components and net
// salary as the back end works them out, and the total paid out. Reads its
// own endpoint api/payroll; writes the run as the bank's WPS Salary
// Information File.

#include "screens/operations/payroll_rows.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>

class RecordTable;

class PayrollScreen : public ModulePage {
    Q_OBJECT
public:
    static inline const QString kPayPeriod = QStringLiteral("September 2026 (Monthly)");
    static inline const QString kCompliance = QStringLiteral("100% Compliant (Ministry Approved)");

    explicit PayrollScreen(QWidget *parent = nullptr);

    static std::vector<Column<PayrollRow>> columns();

    RecordTableModel<PayrollRow> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }

    // "Export WPS SIF Bank File": writes the loaded run as the Salary
    // Information File. Without a path the user chooses where; workers without
    // bank details are left out only once the user agrees (or `confirmed`).
    // Empty when written, else why not (also shown in the message bar).
    QString exportWpsFile(QString path = {}, bool confirmed = false);

private:
    QCoro::Task<> _loadPayroll();
    void updateTotal();

    RecordTableModel<PayrollRow> *m_model;
    RecordTable *m_table;
    int m_totalFigure = 0;
};
