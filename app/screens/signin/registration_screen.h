#pragma once
// Sets up a new company workspace: the owner's name, company, work e-mail,
// password, the company-setup passcode and a phone number. The passcode is
// checked here, before anything is sent; success emits signedIn() (the root then
// shows the main shell).

#include <QCoro/QCoroTask>
#include <QWidget>

class BusyButton;
class CardScroller;
class QLineEdit;

class RegistrationScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationScreen(QWidget *parent = nullptr);

    QLineEdit *firstNameField() const { return m_firstName; }
    QLineEdit *lastNameField() const { return m_lastName; }
    QLineEdit *companyField() const { return m_company; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *passcodeField() const { return m_passcode; }
    QLineEdit *phoneField() const { return m_phone; }
    BusyButton *createButton() const { return m_create; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<> _handleRegister();

signals:
    void signedIn();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void submit();
    void setBusy(bool busy);
    void showMessage(const QString &text);

    CardScroller *m_scroll;
    QLineEdit *m_firstName;
    QLineEdit *m_lastName;
    QLineEdit *m_company;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QLineEdit *m_passcode;
    QLineEdit *m_phone;
    BusyButton *m_create;
    bool m_busy = false;
    bool m_focused = false;
};
