#pragma once
// The process-wide session store: who is signed in, which company data set is in
// use, where the back end is and how amounts and themes are shown. Every screen
// and back-end call reads these values in place; only the operations below, the
// sign-in calls and the settings screen write them. UI thread only.

#include "session/session_notifier.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

namespace global {

// An observable integer: assigning a different value emits changed().
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void setValue(int value);
signals:
    void changed(int value);
private:
    int m_value = 0;
};

// Session values (initial values as before loadUserSetting runs).
extern QString serverUrl;            // "server"; initial: the installation's default server
extern QString gatewayPrefix;        // "backend/", never saved
extern int userId;                   // "userid"
extern QString userEmail;            // "useremailid"
extern QString userPassword;         // "userpassword", kept in the keychain
extern QString userName;             // "username"
extern QString userCompany;          // "usercompany"
extern QString dataId;               // "dataid"
extern QString accessCode;           // "accesscode"
extern int userType;                 // "usertype", initial 1
extern QString currencyCode;         // "OMR", never saved
extern bool rememberMe;              // "rememberme", initial true
extern ThemeNotifier themeNotifier;  // "theme_index", initial 0
extern QString registrationPasscode; // the installation's company-setup passcode, never saved
// The token of the sign-in session that every back-end request carries
// ("Authorization: Bearer …"). Kept in the keychain beside the password when
// rememberMe is on; never in the preferences file.
extern QString sessionToken;
extern SessionNotifier sessionNotifier;

// Moves the session store to and from the saved settings; never throws, errors
// are logged with their fixed prefixes.
QCoro::Task<> loadUserSetting();
QCoro::Task<> saveUserSetting();
QCoro::Task<> clearUserSession();

// The back end has refused the session (a 401 reply): the token and the data
// id go, at once in memory and then from the keychain and the saved settings,
// and sessionNotifier.ended() fires. The e-mail and the remembered password
// stay for the login screen. Nothing happens when no one is signed in.
void endSession();

// Lenient integer of a decoded JSON value; a double, even 3.0, gives 0 (see global.cpp).
int intParse(const QVariant &value);
// The e-mail shape accepted by the login screen.
bool isEmailValid(const QString &text);

// Puts every session value back to its initial value (start of process).
void resetSessionToInitial();

} // namespace global
