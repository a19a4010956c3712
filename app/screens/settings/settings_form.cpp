#include "screens/settings/settings_form.h"

#include "session/global.h"

#include <QUrl>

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

QString SettingsForm::serverAddressProblem(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Enter the server's address, e.g. http://192.168.1.10:8080/.");
    for (const QChar c : text)
        if (c.isSpace())
            return QStringLiteral("An address holds no blanks.");
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !text.contains(QLatin1String("://")))
        return QStringLiteral("The address must begin with http:// or https://.");
    if (url.host().isEmpty())
        return QStringLiteral("The address names no server after http:// or https://.");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("The address must not hold \"?\" or \"#\".");
    return {};
}

SettingsForm::Problems SettingsForm::problems() const
{
    Problems p;
    if (currency.trimmed().isEmpty())
        p.currency = QStringLiteral("Enter a currency code, e.g. OMR.");
    p.serverUrl = serverAddressProblem(serverUrl);
    return p;
}

void SettingsForm::applyToSession() const
{
    global::serverUrl = serverAddress(serverUrl);
    global::userCompany = businessName.trimmed();
    global::currencyCode = currency.trimmed();
    global::accessCode = accessCode.trimmed();
}
