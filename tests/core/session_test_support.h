#pragma once
// Shared by the session store tests: a filled-in session, the protected entry as
// the Secret Service holds it, and runners for the three asynchronous operations.

#include "session/keychain.h"
#include "session/global.h"

#include <QCoro/QCoroTask>

#include <QProcess>

namespace session_test {

inline void signIn()
{
    global::serverUrl = QStringLiteral("https://crewmark.agency.example/");
    global::userId = 41;
    global::userEmail = QStringLiteral("owner@agency.example");
    global::userPassword = QStringLiteral("s3cret pass");
    global::userName = QStringLiteral("Salim Al Harthy");
    global::userCompany = QStringLiteral("Harthy Manpower LLC");
    global::dataId = QStringLiteral("cmabc123def456_");
    global::accessCode = QStringLiteral("8800");
    global::userType = 0;
    global::rememberMe = true;
    global::themeNotifier.setValue(5);
}

inline void load() { QCoro::waitFor(global::loadUserSetting()); }
inline void save() { QCoro::waitFor(global::saveUserSetting()); }
inline void clear() { QCoro::waitFor(global::clearUserSession()); }

inline Keychain::Read protectedPassword()
{
    return QCoro::waitFor(Keychain::read(QStringLiteral("userpassword")));
}

// The protected entry as another Secret Service client sees it, or nothing.
inline std::optional<QString> secretServiceLookup()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), Keychain::serviceName(), QStringLiteral("user"),
                QStringLiteral("userpassword")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace session_test
