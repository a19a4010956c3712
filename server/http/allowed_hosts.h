#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace http {

// The names the server answers to in a request's Host header. A browser puts
// the name of the page's own site there, so a page served from elsewhere, even
// under a name that resolves to this machine, cannot reach the server through
// the user's browser.
class AllowedHosts {
public:
    // Answers to any name.
    AllowedHosts() = default;
    // Answers to these names only (any port): "crewmark.example", "10.0.0.5",
    // "::1" or "[::1]"; letter case does not count.
    explicit AllowedHosts(const QStringList &names);

    // For a server listening on listenHost: the names given when there are
    // any; otherwise a loopback listener answers to the loopback names
    // (localhost, 127.0.0.1, [::1] and the listening address itself) and any
    // other listener to every name.
    static AllowedHosts forListener(const QString &listenHost, const QStringList &names);
    // Whether a name given on the command line can be one (no blank, slash,
    // and so on).
    static bool isValidName(const QString &name);

    // A request without a Host header is let through: browsers always send
    // one.
    bool allows(std::optional<std::string_view> hostHeader) const;

private:
    bool m_everyName = true;
    QStringList m_names; // lower case, IPv6 addresses without brackets
};

} // namespace http
