#pragma once
// Settings → "Team & Access", the owner's: the company's users as a table
// (name, e-mail, role, active or not, last sign-in) with "Add Manager", and per
// row "Reset Password" and "Disable" (after a question) / "Enable" (none on the signed-in owner's
// own row: their password is changed from the avatar menu). Reads and writes
// through ApiService::getTeam, addManager, resetUserPassword and setUserActive;
// a refusal shows the server's reason, and a refused form keeps what was typed.

#include "models/team_member.h"
#include "ui/record_table_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class FormDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class RecordTable;

class TeamCard : public QWidget {
    Q_OBJECT
public:
    enum ColumnIndex { NameColumn, EmailColumn, RoleColumn, ActiveColumn, LastSignInColumn, PasswordColumn, AccessColumn };

    explicit TeamCard(QWidget *parent = nullptr);

    static std::vector<Column<TeamMember>> columns();

    RecordTableModel<TeamMember> *model() const { return m_model; }
    RecordTable *table() const { return m_table; }
    QPushButton *addButton() const { return m_add; }
    // Why the team could not be loaded; empty after a load that worked.
    QString loadProblem() const;

    FormDialog *_openAddManagerDialog();
    // The password form for the member of shown row `row`.
    FormDialog *_openResetPasswordDialog(int row);
    // Asks before disabling the member of shown row `row` (their sessions end
    // at once); "Disable" goes ahead, Cancel changes nothing.
    QMessageBox *_confirmDisable(int row);
    QCoro::Task<> _setActive(int row, bool active);
    QCoro::Task<> _load();

signals:
    // A load of the team ended (worked or not).
    void loaded();
    // A change to the team was saved (the record of changes has a new entry).
    void teamChanged();

private:
    QCoro::Task<> _addManager(QString first, QString last, QString email, QString password,
                              QPointer<FormDialog> dialog);
    QCoro::Task<> _resetPassword(TeamMember member, QString password, QPointer<FormDialog> dialog);
    QCoro::Task<> _setActive(TeamMember member, bool active);
    void fitTableHeight();
    // Where the dialogs open: over the page, outside the panel that holds the
    // card, whose style sheet (light texts on navy) would reach into them.
    QWidget *dialogParent();

    RecordTableModel<TeamMember> *m_model;
    RecordTable *m_table;
    QPushButton *m_add;
    QLabel *m_problem;
    quint64 m_loadGeneration = 0;
};
