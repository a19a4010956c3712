#include "screens/settings/add_manager_dialog.h"

#include "models/team_member.h"
#include "session/global.h"

#include <QLineEdit>

namespace {
const QString kFirst = QStringLiteral("First Name *");
const QString kLast = QStringLiteral("Last Name");
const QString kEmail = QStringLiteral("E-mail (sign-in) *");
const QString kPassword = QStringLiteral("Initial Password *");
} // namespace

AddManagerDialog::AddManagerDialog(QWidget *parent)
    : FormDialog(QStringLiteral("Add Manager"), QStringLiteral("Add Manager"), parent)
{
    m_first = addText(kFirst);
    m_last = addText(kLast);
    m_email = addText(kEmail, {}, Width::Full);
    m_password = addText(kPassword, {}, Width::Full);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(
        QStringLiteral("At least %1 characters").arg(TeamMember::kMinPasswordLength));
    setValidator([this] { return problem(); });
}

QString AddManagerDialog::problem() const
{
    if (m_first->text().trimmed().isEmpty())
        return requiredProblem(kFirst);
    const QString email = m_email->text().trimmed();
    if (email.isEmpty())
        return requiredProblem(kEmail);
    if (!global::isEmailValid(email))
        return QStringLiteral("Please enter a valid email address.");
    return TeamMember::passwordProblem(QStringLiteral("Initial Password"), m_password->text());
}
