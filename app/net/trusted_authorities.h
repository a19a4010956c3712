#pragma once
// The certificate authorities the client trusts for HTTPS: the system's, plus
// those of the PEM file that crewmark.ini names as ca_file (an agency's own
// authority for its back end).

#include <QString>

namespace net {

// Adds the certificate authorities of a PEM file to those every HTTPS
// connection of this process trusts. Gives the reason when the file cannot be
// read or holds no certificate (nothing is added then); empty on success.
QString trustAuthoritiesFrom(const QString &pemFile);

// Once per process, before the first request: the installation's ca_file, if
// any. A file that cannot be used is reported on the console; the system's
// authorities still apply.
void trustInstallationAuthorities();

} // namespace net
