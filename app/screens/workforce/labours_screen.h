#pragma once
// The worker register: every worker of the company, narrowed by a free-text
// search and a status filter, with the worker dialog to register a new worker
// or edit one. Reads and writes through ApiService::getLabours / saveLabour.

#include "screens/workforce/labour_search_index.h"
#include "screens/workforce/labours_filter.h"
#include "ui/module_page.h"
#include "ui/record_table_model.h"

#include <QDateTime>
#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class FormDialog;
class QComboBox;
class QLineEdit;
class RecordTable;

class LaboursScreen : public ModulePage {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit LaboursScreen(QWidget *parent = nullptr);

    // The table's columns, as the register reads; `clock` gives "now" for the visa days.
    static std::vector<Column<Labour>> columns(Clock clock);

    // The time the visa days are counted from (the current time unless set).
    void setClock(Clock clock);

    bool loading() const { return isLoading(); }
    QString searchText() const;
    QString statusFilter() const;
    RecordTableModel<Labour> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *statusBox() const { return m_status; }

    // The worker dialog: edits `worker`, or registers a new worker without one.
    FormDialog *_openAddLabourDialog(std::optional<Labour> worker = std::nullopt);

signals:
    // Save Worker sent this worker (before the save's reply).
    void saveStarted(const Labour &worker);

private:
    QCoro::Task<> _loadLabours();
    QCoro::Task<> _saveLabour(Labour worker, QPointer<FormDialog> dialog);
    void applyFilter();
    void updateCounts();

    Clock m_clock;
    RecordTableModel<Labour> *m_model;
    bool m_listLoaded = false;   // the last load gave the company's list
    LabourSearchIndex m_index;   // of m_model's records
    QLineEdit *m_search;
    QComboBox *m_status;
    RecordTable *m_table;
};
