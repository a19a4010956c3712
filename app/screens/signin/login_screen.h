#pragma once
// Sign-in with e-mail and password. Success emits signedIn() (the root then
// shows the main shell); "Create Company" opens the registration screen on top.

#include <QCoro/QCoroTask>
#include <QWidget>

class BusyButton;
class QLineEdit;
class QAction;
class QFrame;
class CardScroller;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    BusyButton *signInButton() const { return m_signIn; }
    bool isBusy() const { return m_busy; }
    bool isPasswordHidden() const;
    QFrame *card() const { return m_card; }

    // Validates the fields and signs in; ignored while a sign-in runs.
    QCoro::Task<> _handleLogin();
    void _showSnackbar(const QString &text);
    void _openRegistration();

signals:
    void signedIn();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void setBusy(bool busy);
    void togglePassword();

    CardScroller *m_scroll;
    QFrame *m_card;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QAction *m_eye;
    BusyButton *m_signIn;
    bool m_busy = false;
    bool m_focused = false;
};
