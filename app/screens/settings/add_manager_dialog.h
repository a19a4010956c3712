#pragma once
// The form that adds a manager to the company's team: first name, last name,
// e-mail and an initial password. The validator refuses a blank first name, an
// e-mail that is no address and a password shorter than the server takes;
// confirmed() hands the save to the team card, which settles the dialog
// (finishSave), so a refused save keeps everything typed.

#include "ui/form_dialog.h"

class QLineEdit;

class AddManagerDialog : public FormDialog {
    Q_OBJECT
public:
    explicit AddManagerDialog(QWidget *parent = nullptr);

    QLineEdit *firstNameField() const { return m_first; }
    QLineEdit *lastNameField() const { return m_last; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }

    // Why the form cannot be sent, naming the field; empty when it can.
    QString problem() const;

private:
    QLineEdit *m_first;
    QLineEdit *m_last;
    QLineEdit *m_email;
    QLineEdit *m_password;
};
