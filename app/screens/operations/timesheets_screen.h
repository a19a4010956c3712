#pragma once
// The daily timesheet entries of the agency's workers, with their totals.
// Reads through ApiService::getTimesheets; logs a day's hours for one active
// deployment ("api/timesheets") and signs today's standard shift off for every
// deployment not yet logged ("api/timesheets/signoff").

#include "models/timesheet.h"
#include "screens/operations/hours_entry.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class FormDialog;
class QComboBox;
class QLabel;
class RecordTable;

class TimesheetsScreen : public ModulePage {
    Q_OBJECT
public:
    explicit TimesheetsScreen(QWidget *parent = nullptr);

    static std::vector<Column<Timesheet>> columns();

    RecordTableModel<Timesheet> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }

    FormDialog *_openLogAttendanceDialog();
    // Bulk sign-off; true when the server recorded it.
    QCoro::Task<bool> _signOffToday();

signals:
    // The log-hours dialog now offers this many active deployments.
    void deploymentsOffered(int count);

private:
    QCoro::Task<> _fillDeployments(QPointer<FormDialog> dialog, QComboBox *choice, QLabel *worker, QLabel *client,
                                   std::shared_ptr<QList<Deployment>> active);
    QCoro::Task<> _saveHours(HoursEntry entry, QPointer<FormDialog> dialog);
    QCoro::Task<> _loadTimesheets();
    void updateTotals();

    RecordTableModel<Timesheet> *m_model;
    RecordTable *m_table;
    int m_regularFigure = 0;
    int m_overtimeFigure = 0;
    int m_chargeFigure = 0;
};
