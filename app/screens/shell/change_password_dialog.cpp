/*
 * Asks for the current and the new password and sends them to the server. The validator checks the
 * fields locally, then FormDialog's confirmed signal starts _send(), which waits for the answer. A
 * refusal ends the save with its reason; a success emits changed(), shows a message on the parent
 * window and closes the dialog.
 */
#include "screens/shell/change_password_dialog.h"

#include "api/api_service.h"
#include "models/team_member.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"

#include <QLineEdit>
#include <QPointer>

namespace {
const QString kCurrent = QStringLiteral("Current Password *");
const QString kNew = QStringLiteral("New Password *");
} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget *parent)
    : FormDialog(QStringLiteral("Change Password"), QStringLiteral("Change Password"), parent)
{
    m_current = addText(kCurrent, {}, Width::Full);
    m_current->setEchoMode(QLineEdit::Password);
    m_new = addText(kNew, {}, Width::Full);
    m_new->setEchoMode(QLineEdit::Password);
    m_new->setPlaceholderText(QStringLiteral("At least %1 characters").arg(TeamMember::kMinPasswordLength));
    // The current password just has to be present, since its correctness is for the server to
    // judge. The new one goes through TeamMember's rule, and an empty result means no problem.
    setValidator([this]() -> QString {
        if (m_current->text().trimmed().isEmpty())
            return requiredProblem(kCurrent);
        return TeamMember::passwordProblem(QStringLiteral("New Password"), m_new->text());
    });
    connect(this, &FormDialog::confirmed, this, [this] { QCoro::connect(_send(), this, [] {}); });
}

QCoro::Task<> ChangePasswordDialog::_send()
{
    // The dialog may be destroyed while the request runs, so no member is touched after the
    // co_await until this guard has been tested.
    QPointer self(this);
    const QString current = m_current->text();
    const QString password = m_new->text();
    const ApiFailure failure = co_await ApiService::changeOwnPassword(current, password);
    if (!self)
        co_return;
    const QString reason = ModulePage::failureText(failure, QStringLiteral("The password was not changed"));
    // The message bar belongs to the window, which outlives this dialog.
    QWidget *window = parentWidget();
    if (failure.failed()) {
        finishSave(false, reason);
        co_return;
    }
    emit changed();
    if (window)
        MessageBar::show(window, QStringLiteral("✓ Password changed. Your other sessions have been signed out."));
    finishSave(true);   // deletes the dialog
}
