#include "http/allowed_hosts.h"

#include <QRegularExpression>

#include <algorithm>

namespace http {

namespace {

QString bare(QString name)
{
    name = name.trimmed().toLower();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isLoopback(const QString &host)
{
    const QString name = bare(host);
    return name == QLatin1String("localhost") || name.startsWith(QLatin1String("127."))
        || name == QLatin1String("::1") || name == QLatin1String("::ffff:127.0.0.1");
}

// The name of a Host header ("name", "name:port", "[v6]", "[v6]:port"),
// lower case and without brackets; nothing when the header is not of that
// form.
std::optional<QString> hostName(std::string_view header)
{
    const QString value = QString::fromUtf8(header.data(), qsizetype(header.size())).trimmed().toLower();
    QString name;
    QString rest;
    if (value.startsWith(QLatin1Char('['))) {
        const qsizetype close = value.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        name = value.mid(1, close - 1);
        rest = value.mid(close + 1);
    } else {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        name = colon < 0 ? value : value.left(colon);
        rest = colon < 0 ? QString() : value.mid(colon);
    }
    // Nothing after the name, or a port of one to five digits.
    const bool portOk = rest.isEmpty()
        || (rest.size() >= 2 && rest.size() <= 6 && rest.front() == QLatin1Char(':')
            && std::all_of(rest.cbegin() + 1, rest.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }));
    if (name.isEmpty() || !portOk)
        return std::nullopt;
    return name;
}

} // namespace

AllowedHosts::AllowedHosts(const QStringList &names)
    : m_everyName(false)
{
    for (const QString &name : names)
        m_names.append(bare(name));
}

AllowedHosts AllowedHosts::forListener(const QString &listenHost, const QStringList &names)
{
    if (!names.isEmpty())
        return AllowedHosts(names);
    if (isLoopback(listenHost))
        return AllowedHosts({QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"), listenHost});
    return AllowedHosts();
}

bool AllowedHosts::isValidName(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^(\\[[0-9a-fA-F:.]+\\]|[0-9a-fA-F:.]*:[0-9a-fA-F:.]*|[A-Za-z0-9._-]+)$"));
    return valid.match(name).hasMatch();
}

bool AllowedHosts::allows(std::optional<std::string_view> hostHeader) const
{
    if (m_everyName || !hostHeader)
        return true;
    const auto name = hostName(*hostHeader);
    return name && m_names.contains(*name);
}

} // namespace http
