#pragma once
// The daily timesheet entries of the agency's workers, with their totals.
// Reads through ApiService::getTimesheets; records nothing itself.

#include "models/timesheet.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>

class FormDialog;
class RecordTable;

class TimesheetsScreen : public ModulePage {
    Q_OBJECT
public:
    explicit TimesheetsScreen(QWidget *parent = nullptr);

    static std::vector<Column<Timesheet>> columns();

    RecordTableModel<Timesheet> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }

    FormDialog *_openLogAttendanceDialog();

private:
    QCoro::Task<> _loadTimesheets();
    void updateTotals();

    RecordTableModel<Timesheet> *m_model;
    RecordTable *m_table;
    int m_regularFigure = 0;
    int m_overtimeFigure = 0;
    int m_chargeFigure = 0;
};
