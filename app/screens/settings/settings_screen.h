#pragma once
// The agency's own settings on one scrolling page: the colour theme tiles, the
// company data set the session works on, the business name, currency code,
// admin access code and server address (saved to the local settings), and
// sign-out. For an owner (userType 1) also the team ("Team & Access") and the
// company's record of changes ("Recent Changes"), which load from the server.

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class RecentChangesCard;
class TeamCard;
class ThemeTile;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 780;
    // The team and change tables, wider than the cards above them.
    static constexpr int kMaxTeamWidth = 1180;

    explicit SettingsScreen(QWidget *parent = nullptr);

    QList<ThemeTile *> themeTiles() const { return m_tiles; }
    QLineEdit *businessNameField() const { return m_businessName; }
    QLineEdit *currencyField() const { return m_currency; }
    QLineEdit *accessCodeField() const { return m_accessCode; }
    QLineEdit *serverUrlField() const { return m_serverUrl; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *logoutButton() const { return m_logout; }
    // The owner's cards; nullptr for anyone else.
    TeamCard *teamCard() const { return m_team; }
    RecentChangesCard *recentChangesCard() const { return m_changes; }
    // Why the currency / server address was refused (empty when not).
    QString currencyProblem() const;
    QString serverUrlProblem() const;

    QCoro::Task<> _saveSettings();
    // Clears the session, then signedOut() (the shell's sign-out, no way back).
    QCoro::Task<> _logout();

signals:
    void saved();
    // The session is cleared: the shell hands the window to the login screen.
    void signedOut();

private:
    QWidget *buildThemeCard();
    QWidget *buildSystemProfileCard();
    QWidget *buildCompanyProfileCard();
    QWidget *buildTeamCards();
    void markCurrentTheme(int index);

    QList<ThemeTile *> m_tiles;
    QLineEdit *m_businessName = nullptr;
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_accessCode = nullptr;
    QLineEdit *m_serverUrl = nullptr;
    QLabel *m_currencyProblem = nullptr;
    QLabel *m_serverUrlProblem = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_logout = nullptr;
    TeamCard *m_team = nullptr;
    RecentChangesCard *m_changes = nullptr;
};
