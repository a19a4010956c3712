#include "global.h"

namespace global {

void ThemeNotifier::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

QString serverUrl;
QString gatewayPrefix = QStringLiteral("backend/");
int userId = 0;
QString userEmail;
QString userPassword;
QString userName;
QString userCompany;
QString dataId;
QString accessCode;
int userType = 1;
QString currencyCode = QStringLiteral("OMR");
bool rememberMe = true;
ThemeNotifier themeNotifier;
QString registrationPasscode = QStringLiteral("7342");

} // namespace global
