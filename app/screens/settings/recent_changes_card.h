#pragma once
// Settings → "Recent Changes", the owner's: the company's change records as a
// table (when, who, what, which record, old → new), newest first, a page at a
// time; "Load older" appends the page before the oldest shown. "Refresh"
// (and refresh()) shows the newest page again.

#include "models/change_record.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class RecordTable;

class RecentChangesCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit RecentChangesCard(QWidget *parent = nullptr);

    static std::vector<Column<ChangeRecord>> columns();

    RecordTableModel<ChangeRecord> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }
    QPushButton *olderButton() const { return m_older; }
    QPushButton *refreshButton() const { return m_refresh; }
    QString loadProblem() const;

    // The newest page, replacing what is shown.
    void refresh();
    QCoro::Task<> _load(bool older);

signals:
    // A page arrived (or failed).
    void loaded();

private:
    RecordTableModel<ChangeRecord> *m_model;
    RecordTable *m_table;
    QPushButton *m_older;
    QPushButton *m_refresh;
    QLabel *m_problem;
    quint64 m_loadGeneration = 0;
};
