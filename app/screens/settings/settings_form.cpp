#include "screens/settings/settings_form.h"

#include "session/global.h"

SettingsForm SettingsForm::fromSession()
{
    return {global::userCompany, global::currencyCode, global::accessCode, global::serverUrl};
}

QString SettingsForm::serverAddress(const QString &typed)
{
    QString address = typed.trimmed();
    if (!address.isEmpty() && !address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

void SettingsForm::applyToSession() const
{
    global::serverUrl = serverAddress(serverUrl);
    global::userCompany = businessName.trimmed();
    global::currencyCode = currency.trimmed();
    global::accessCode = accessCode.trimmed();
}
