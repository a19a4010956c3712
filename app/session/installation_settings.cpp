#include "session/installation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString readText(const QSettings &ini, const char *key, const QString &fallback)
{
    const QVariant value = ini.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    // A list (a value with commas) is joined back the way it was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

InstallationSettings::InstallationSettings()
    : m_defaultServerUrl(QStringLiteral("http://127.0.0.1:8470/")),
      m_registrationPasscode(QStringLiteral("7342")),
      m_salesInquiryEmail(QStringLiteral("sales@varnel.example")),
      m_salesPhone(QStringLiteral("+968 2400 0000"))
{
}

InstallationSettings InstallationSettings::fromFile(const QString &path)
{
    InstallationSettings settings;
    if (!QFileInfo(path).isFile())
        return settings;
    const QSettings ini(path, QSettings::IniFormat);
    settings.m_defaultServerUrl = readText(ini, "default_server_url", settings.m_defaultServerUrl);
    settings.m_registrationPasscode = readText(ini, "registration_passcode", settings.m_registrationPasscode);
    settings.m_salesInquiryEmail = readText(ini, "sales_inquiry_email", settings.m_salesInquiryEmail);
    settings.m_salesPhone = readText(ini, "sales_phone", settings.m_salesPhone);
    const QString caFile = readText(ini, "ca_file", QString()).trimmed();
    if (!caFile.isEmpty())
        settings.m_caFile = QFileInfo(path).dir().absoluteFilePath(caFile);
    return settings;
}

const InstallationSettings &InstallationSettings::instance()
{
    // Without an application object there is no program folder to look in yet:
    // the defaults stand in until there is one.
    static const InstallationSettings defaults;
    if (!QCoreApplication::instance())
        return defaults;
    static const InstallationSettings settings =
        fromFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(fileName)));
    return settings;
}

QString InstallationSettings::inquiriesLine() const
{
    return QStringLiteral("Inquiries: %1 \u2022 %2").arg(m_salesInquiryEmail, m_salesPhone);
}
