/*
 * Shows the company's users in a table and carries out the owner's changes to them: adding a
 * manager, setting a new password, enabling and disabling. A click on a row's action leads to a
 * dialog or straight to a coroutine, which awaits the ApiService call, reports the outcome in a
 * message bar and emits teamChanged on success. Changes the table would show are followed by a
 * full reload through _load rather than an edit of the model. The coroutines that make a request
 * hold a QPointer to the card and test it after the wait, because the card can be destroyed while
 * the request runs.
 */
#include "screens/settings/team_card.h"

#include "api/api_service.h"
#include "models/shown_time.h"
#include "screens/settings/add_manager_dialog.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/form_dialog.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"
#include "ui/record_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A longer team scrolls inside the table instead of stretching the page.
constexpr int kMaxRowsShown = 6;

// Both action columns use this to leave the signed-in owner's own row without a button, so owners
// cannot disable themselves from here.
bool isSignedInUser(const TeamMember &m)
{
    return m.id == global::userId;
}

} // namespace

// The order must match ColumnIndex: the click handler compares the clicked column with
// PasswordColumn (5) and AccessColumn (6), so a column inserted here without its enum entry would
// send clicks to the wrong action.
std::vector<Column<TeamMember>> TeamCard::columns()
{
    return {
        {"Name", [](const TeamMember &m) { return Cell::bold(m.displayName()); }, 155},
        {"E-mail", [](const TeamMember &m) { return Cell::plain(m.email); }},
        {"Role",
         [](const TeamMember &m) { return Cell::chip(m.roleLabel(), m.isOwner() ? AppTheme::deepOrange() : AppTheme::info()); },
         150},
        {"Status",
         [](const TeamMember &m) {
             return m.active ? Cell::chip(QStringLiteral("Active"), AppTheme::good())
                             : Cell::chip(QStringLiteral("Disabled"), AppTheme::critical());
         },
         100},
        {"Last Sign-in",
         [](const TeamMember &m) {
             return m.lastSignIn.isEmpty() ? Cell::plain(QStringLiteral("Never")) : Cell::plain(shownTime(m.lastSignIn));
         },
         150},
        {"Password",
         [](const TeamMember &m) {
             return isSignedInUser(m) ? Cell() : Cell::action(QStringLiteral("lock_reset"), QStringLiteral("Reset Password"));
         },
         90},
        {"Access",
         [](const TeamMember &m) {
             if (isSignedInUser(m))
                 return Cell();
             // The button offers the opposite of the present state. The click handler reads active
             // from the model again to choose between asking first and enabling at once.
             return m.active ? Cell::action(QStringLiteral("block"), QStringLiteral("Disable")).withColour(AppTheme::critical())
                             : Cell::action(QStringLiteral("check_circle"), QStringLiteral("Enable")).withColour(AppTheme::good());
         },
         70},
    };
}

TeamCard::TeamCard(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new QLabel(IconFont::glyph(QStringLiteral("manage_accounts")), this);
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::good().name()));
    top->addWidget(icon);
    auto *heading = new QLabel(QStringLiteral("Team & Access"), this);
    heading->setObjectName(QStringLiteral("cardHeading"));
    top->addWidget(heading);
    top->addStretch(1);
    m_add = new QPushButton(IconFont::icon(QStringLiteral("person_add"), Qt::white), QStringLiteral("Add Manager"), this);
    m_add->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_add);
    layout->addLayout(top);

    auto *note = new QLabel(QStringLiteral("Managers sign in with their own e-mail and password and can use every module; "
                                           "only owners manage the team. Disabling a user ends their sessions at once."),
                            this);
    note->setObjectName(QStringLiteral("cardNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("teamProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #F43F5E;"));
    m_problem->hide();
    layout->addWidget(m_problem);

    m_model = new RecordTableModel<TeamMember>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    m_table->setEmptyText(QStringLiteral("Loading the team…"));
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_table);
    // The model is still empty here, so this gives the two-row minimum, which leaves room for the
    // loading text.
    fitTableHeight();

    connect(m_add, &QPushButton::clicked, this, [this] { _openAddManagerDialog(); });
    // Disabling goes through a question because it ends the user's sessions; enabling takes
    // nothing away and starts at once.
    connect(m_table, &RecordTable::actionClicked, this, [this](int row, int column) {
        if (column == PasswordColumn)
            _openResetPasswordDialog(row);
        else if (column == AccessColumn && m_model->at(row).active)
            _confirmDisable(row);
        else if (column == AccessColumn)
            QCoro::connect(_setActive(row, true), this, [] {});
    });
    // Comes last because _load works on the table, model and problem label created above. The
    // callback is empty since _load updates the card and emits loaded() itself.
    QCoro::connect(_load(), this, [] {});
}

// Climbs to the nearest ancestor with a style sheet of its own and returns that ancestor's parent,
// since Qt passes a sheet down to child dialogs as well. If the styled ancestor is itself the top,
// it is returned, and with no styled ancestor the card serves as parent.
QWidget *TeamCard::dialogParent()
{
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (!p->styleSheet().isEmpty())
            return p->parentWidget() ? p->parentWidget() : p;
    }
    return this;
}

QString TeamCard::loadProblem() const
{
    // A successful load hides the label but leaves its old text, so the text counts only while the
    // label is not hidden. isHidden() rather than isVisible() keeps the answer right when the
    // whole page is off screen.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void TeamCard::fitTableHeight()
{
    // Clamps to two to six rows: an empty list gets 2, four users get 4, nine get 6. With a 30 px
    // header, 40 px rows and a 1 px frame, four users make 30 + 160 + 2 = 192 px.
    const int rows = qBound(2, m_model->rowCount(), kMaxRowsShown);
    const int header = m_table->horizontalHeader()->sizeHint().height();
    m_table->setFixedHeight(header + rows * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth());
}

QCoro::Task<> TeamCard::_load()
{
    QPointer self(this);
    // Loads can overlap, for example when two changes are saved quickly. Each takes the next
    // number, and only the newest may fill the table: if load 2 starts while load 1 waits, load 1
    // finds 1 != 2 and ends without touching the card or emitting loaded().
    const quint64 generation = ++m_loadGeneration;
    const ApiResult<QList<TeamMember>> team = co_await ApiService::getTeam();
    // The pointer is tested first because m_loadGeneration belongs to the card and cannot be read
    // once it is gone.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (team.ok()) {
        m_model->reset(team.value);
        m_problem->hide();
    } else {
        // A failed reload keeps the list last shown.
        const QString text = ModulePage::failureText(team.failure, QStringLiteral("The team could not be loaded"));
        m_problem->setText(text);
        m_problem->show();
        MessageBar::show(this, text, MessageBar::Style::Error);
    }
    // After a failure the placeholder is cleared, so an empty table does not claim there are no
    // users while the label above gives the reason.
    m_table->setEmptyText(team.ok() ? QStringLiteral("No users yet.") : QString());
    fitTableHeight();
    emit loaded();
}

FormDialog *TeamCard::_openAddManagerDialog()
{
    auto *dialog = new AddManagerDialog(dialogParent());
    // The fields are read when confirmed() fires, so what is sent is the text as it stands at that
    // moment.
    connect(dialog, &FormDialog::confirmed, this, [this, dialog] {
        QCoro::connect(_addManager(dialog->firstNameField()->text(), dialog->lastNameField()->text(),
                                   dialog->emailField()->text(), dialog->passwordField()->text(), dialog),
                       this, [] {});
    });
    dialog->open();
    return dialog;
}

// The strings are taken by value so they live in the coroutine across the wait. The dialog is a
// QPointer because the form may be closed and deleted before the server answers.
QCoro::Task<> TeamCard::_addManager(QString first, QString last, QString email, QString password,
                                    QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const ApiResult<qint64> added = co_await ApiService::addManager(first, last, email, password);
    if (!self)
        co_return;
    const QString what = QStringLiteral("The manager was not added");
    // The form, if still there, learns the outcome first; the message bar repeats a failure so it
    // is seen even when the form is gone.
    if (dialog)
        dialog->finishSave(added.ok(), ModulePage::failureText(added.failure, what));
    if (!added.ok()) {
        MessageBar::show(this, ModulePage::failureText(added.failure, what), MessageBar::Style::Error);
        co_return;
    }
    MessageBar::show(this, QStringLiteral("✓ %1 can now sign in as a manager.").arg(email.trimmed()));
    emit teamChanged();
    co_await _load();
}

FormDialog *TeamCard::_openResetPasswordDialog(int row)
{
    // The member is copied now, because a reload while the dialog is open can move or remove rows
    // and the row number would then point at someone else.
    const TeamMember member = m_model->at(row);
    // The member's sessions end when the new password is set.
    auto *dialog = new FormDialog(QStringLiteral("Reset Password"), QStringLiteral("Set Password"), dialogParent());
    QLineEdit *password = dialog->addText(QStringLiteral("New Password for %1 *").arg(member.displayName()), {},
                                          FormDialog::Width::Full);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("At least %1 characters").arg(TeamMember::kMinPasswordLength));
    dialog->setValidator([password] { return TeamMember::passwordProblem(QStringLiteral("New Password"), password->text()); });
    connect(dialog, &FormDialog::confirmed, this, [this, member, password, dialog] {
        QCoro::connect(_resetPassword(member, password->text(), dialog), this, [] {});
    });
    dialog->open();
    return dialog;
}

// Success is not followed by a reload, unlike the other changes, since no column shows anything
// about the password.
QCoro::Task<> TeamCard::_resetPassword(TeamMember member, QString password, QPointer<FormDialog> dialog)
{
    QPointer self(this);
    const ApiFailure failure = co_await ApiService::resetUserPassword(member.id, password);
    if (!self)
        co_return;
    const QString what = QStringLiteral("The password was not changed");
    if (dialog)
        dialog->finishSave(!failure.failed(), ModulePage::failureText(failure, what));
    if (failure.failed()) {
        MessageBar::show(this, ModulePage::failureText(failure, what), MessageBar::Style::Error);
        co_return;
    }
    MessageBar::show(this, QStringLiteral("✓ New password set for %1.").arg(member.displayName()));
    emit teamChanged();
}

QMessageBox *TeamCard::_confirmDisable(int row)
{
    const TeamMember member = m_model->at(row);
    auto *ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Disable %1?").arg(member.displayName()),
                                QStringLiteral("%1 (%2) is signed out at once, everywhere, and cannot sign in until "
                                               "enabled again.")
                                    .arg(member.displayName(), member.email),
                                QMessageBox::Cancel, dialogParent());
    QPushButton *disable = ask->addButton(QStringLiteral("Disable"), QMessageBox::DestructiveRole);
    // Enter therefore picks Cancel, and disabling needs a deliberate choice.
    ask->setDefaultButton(QMessageBox::Cancel);
    // The box deletes itself when closed, so the returned pointer is valid only until then.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    // Only the Disable button leads to a request; any other way out of the question leaves the
    // member as they are.
    connect(ask, &QMessageBox::buttonClicked, this, [this, member, disable](QAbstractButton *button) {
        if (button == disable)
            QCoro::connect(_setActive(member, false), this, [] {});
    });
    ask->open();
    return ask;
}

// Turns the row into a copy of the member before anything is awaited, then hands over to the
// overload that works by member id. The row must exist in the model.
QCoro::Task<> TeamCard::_setActive(int row, bool active)
{
    const TeamMember member = m_model->at(row);
    co_await _setActive(member, active);
}

QCoro::Task<> TeamCard::_setActive(TeamMember member, bool active)
{
    QPointer self(this);
    const ApiFailure failure = co_await ApiService::setUserActive(member.id, active);
    if (!self)
        co_return;
    // On a refusal the model stays untouched, so the row keeps its old status and offers the same
    // action again.
    if (failure.failed()) {
        MessageBar::show(this,
                         ModulePage::failureText(failure, active ? QStringLiteral("The user was not enabled")
                                                                 : QStringLiteral("The user was not disabled")),
                         MessageBar::Style::Error);
        co_return;
    }
    MessageBar::show(this, active ? QStringLiteral("✓ %1 can sign in again.").arg(member.displayName())
                                  : QStringLiteral("✓ %1 is disabled and signed out.").arg(member.displayName()));
    emit teamChanged();
    // The reload is what switches the row's status chip and its Disable or Enable button.
    co_await _load();
}
