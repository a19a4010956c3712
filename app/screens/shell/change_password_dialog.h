#pragma once
// "Change Password" of the avatar menu, for every signed-in user: the current
// password and the new one. Confirmed, it sends ApiService::changeOwnPassword;
// done, it closes and the message bar says so (this session stays signed in,
// the user's other sessions end on the server); refused (a wrong current
// password, a new one too short), it says the server's reason and keeps what
// was typed.

#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>

class QLineEdit;

class ChangePasswordDialog : public FormDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget *parent = nullptr);

    QLineEdit *currentField() const { return m_current; }
    QLineEdit *newField() const { return m_new; }

signals:
    // The server took the new password.
    void changed();

private:
    QCoro::Task<> _send();

    QLineEdit *m_current;
    QLineEdit *m_new;
};
