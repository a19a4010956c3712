/*
 * Adds certificate authorities from a PEM file to the process-wide default SSL configuration.
 * trustInstallationAuthorities() feeds the configured file to trustAuthoritiesFrom() and prints
 * the reason if that fails.
 */
#include "net/trusted_authorities.h"

#include "session/installation_settings.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

namespace net {

QString trustAuthoritiesFrom(const QString &pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(pemFile, file.errorString());
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (authorities.isEmpty())
        return QStringLiteral("%1 holds no PEM certificate").arg(pemFile);
    // The default is fetched as a copy, so the additions count only once it is set back. Adding to
    // it keeps the authorities already there.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return {};
}

void trustInstallationAuthorities()
{
    // A local static is initialised once even under concurrent calls; other callers wait here
    // until the authorities are in place.
    static const bool done = [] {
        const QString caFile = InstallationSettings::instance().caFile();
        if (!caFile.isEmpty()) {
            const QString problem = trustAuthoritiesFrom(caFile);
            if (!problem.isEmpty())
                std::fprintf(stderr, "ca_file of crewmark.ini not used: %s\n", problem.toLocal8Bit().constData());
        }
        return true;
    }();
    (void)done;
}

} // namespace net
